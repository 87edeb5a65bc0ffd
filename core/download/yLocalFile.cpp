#include "core/download/yLocalFile.h"

#include "core/text/yUrl.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isForbidden(QChar c)
{
    const ushort u = c.unicode();
    // Code 0 and the other control characters are refused as well: a NUL
    // would cut the path short on this system.
    if (u < 32 || u == 127)
        return true;
    switch (u) {
    case '"': case '*': case '/': case ':': case '<': case '=': case '>': case '?': case '\\': case '|':
        return true;
    default:
        return false;
    }
}

bool onlyDots(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c != u'.')
            return false;
    return true;
}

bool fileExists(const QString &path)
{
    // Asked for every new file, often for names that are free: straight to
    // the system, without a file-engine object per question. A symbolic
    // link takes its name, also one that points nowhere.
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString ySanitizeFileName(const QString &name, QChar replacement)
{
    QString result = name;
    for (QChar &c : result)
        if (isForbidden(c))
            c = replacement;
    if (onlyDots(result))
        result.fill(replacement);
    return result;
}

QString ySanitizeSubFolder(const QString &path)
{
    QString text = path;
    text.replace(u'\\', u'/');
    QStringList parts;
    for (const QString &raw : text.split(u'/', Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (part.isEmpty() || onlyDots(part))
            continue;
        if (part.size() == 2 && part[1] == u':' && part[0].isLetter())
            continue;  // a drive of a Windows path
        parts << ySanitizeFileName(part, u'#');
    }
    return parts.join(u'/');
}

QString yCombinePath(const QString &folder, const QString &name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/'))
        n.remove(0, 1);
    if (folder.isEmpty())
        return n;
    if (folder.endsWith(u'/'))
        return folder + n;
    return folder + u'/' + n;
}

QString yPercentDecode(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString yLocalFileNameFromUrl(const QString &url, const QString &folder, const QString &name)
{
    QString n = name.trimmed();
    if (n.isEmpty() && !url.isEmpty())
        n = ySanitizeFileName(yGetUrlFileName(yPercentDecode(url)), u'#');
    // The folder and the name must fit the system's limits: 258 characters
    // together, and one name at most 255 bytes (room kept for "_N.tdc").
    if (n.size() + folder.size() > 258 || n.toUtf8().size() > 230)
        n.clear();
    if (n.isEmpty())
        n = QStringLiteral("1");
    return yCombinePath(folder, n);
}

QString yUniqueFileName(const QString &fileName, const QString &format, const QString &suffix)
{
    auto taken = [&](const QString &path) {
        return fileExists(path) || (!suffix.isEmpty() && fileExists(path + suffix));
    };
    if (!taken(fileName))
        return fileName;
    for (int i = 1; i <= kMaxFileNumber; ++i) {
        const QString candidate = yNumberedFileName(fileName, format, i);
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

QString yNumberedFileName(const QString &fileName, const QString &format, int number)
{
    if (number <= 0)
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExt = dot > slash;
    QString numbered = format;
    numbered.replace(QStringLiteral("%d"), QString::number(number));
    return (hasExt ? fileName.left(dot) : fileName) + numbered + (hasExt ? fileName.mid(dot) : QString());
}
