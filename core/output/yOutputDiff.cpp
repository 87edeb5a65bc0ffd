/*
 * Compares the result files of two output folders and reports what differs. yDiffOutputFolders
 * collects the file names of both sides, splits each file into records with yOutputRecords and
 * hands the two lists to yDiffRecords. That cancels out equal records first, then pairs the rest
 * by the key yDiffKeyOf reads from each record: a pair is a change, a leftover is an addition or a
 * removal. yDiffReport turns the result into text. No state is shared between calls.
 */
#include "core/output/yOutputDiff.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The fields of a CSV record: commas outside double quotes separate them;
// quotes are taken off, doubled ones made single.
QStringList fieldsOf(const QString &record)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == u'"') {
            // Inside quotes a doubled quote is one quote character, so the second is skipped: "a
            // ""b""",c gives the fields a "b" and c.
            if (quoted && i + 1 < record.size() && record[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u',' && !quoted) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it. An empty record therefore still gives one empty field.
    fields << field.trimmed();
    return fields;
}

bool isUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

bool isResultFile(const QString &relative)
{
    const QString name = relative.section(u'/', -1);
    // The path is relative to the output folder, so "previous-" matches only at the top level;
    // likewise results.txt counts only directly in the folder.
    if (name.startsWith(u'.') || relative.startsWith(QLatin1String("previous-")))
        return false;
    return name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".jsonl"), Qt::CaseInsensitive) || relative == u"results.txt";
}

QStringList resultFiles(const QString &folder)
{
    QStringList files;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (isResultFile(relative))
            files << relative;
    }
    return files;
}

QStringList recordsOf(const QString &path)
{
    QFile file(path);
    // A file missing on one side gives no records, so the records of the other side all show up as
    // added or removed.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return yOutputRecords(QString::fromUtf8(file.readAll()));
}

} // namespace

QString TyaFileDiff::CountLine() const
{
    return QStringLiteral("%1: %2 added, %3 removed, %4 changed")
        .arg(File)
        .arg(Added.size())
        .arg(Removed.size())
        .arg(Changed.size());
}

QStringList yOutputRecords(const QString &text)
{
    QStringList records;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it as it was; the quotes themselves
        // stay in the record for fieldsOf to take off.
        if (c == u'"')
            quoted = !quoted;
        // Both characters end a record: with "\r\n" the second one meets an empty text, which is
        // dropped.
        if (!quoted && (c == u'\n' || c == u'\r')) {
            if (!current.trimmed().isEmpty())
                records << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        records << current;
    return records;
}

QString yDiffKeyOf(const QString &record, TyaDiffKey key)
{
    const QStringList fields = fieldsOf(record);
    if (key == TyaDiffKey::Url) {
        // A page's items end with the page's URL; a link list starts with
        // the link: the last field that is a URL is the row's.
        for (qsizetype i = fields.size() - 1; i >= 0; --i)
            if (isUrl(fields[i]))
                return fields[i];
        // A JSON line names its URLs inside its text.
        static const QRegularExpression url(QStringLiteral(R"((?:https?|ftp)://[^\s"',<>]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        QString last;
        // The last match wins here as well, in line with the field search above. The pattern stops
        // at quotes, commas, spaces and angle brackets, so the JSON around a URL is not taken
        // along.
        for (const QRegularExpressionMatch &match : url.globalMatch(record))
            last = match.captured(0);
        if (!last.isEmpty())
            return last;
    }
    return fields.value(0);
}

TyaFileDiff yDiffRecords(const QString &file, const QStringList &oldRecords, const QStringList &newRecords,
                         TyaDiffKey key)
{
    TyaFileDiff diff;
    diff.File = file;
    // Records found on both sides are equal wherever they stand.
    QHash<QString, int> oldCount;
    // Counts rather than a set, so duplicates matter: a record written twice before and once now
    // leaves one copy over.
    for (const QString &record : oldRecords)
        ++oldCount[record];
    QStringList newLeft;
    for (const QString &record : newRecords) {
        auto it = oldCount.find(record);
        if (it != oldCount.end() && it.value() > 0)
            --it.value();
        else
            newLeft << record;
    }
    // What remains in oldCount are the copies no new record used up. With old A, A, B and new A, C
    // the counts are A 1 and B 1, so oldLeft is A, B and newLeft is C. Which copy of A is taken
    // makes no difference, as they are equal.
    QStringList oldLeft;
    for (const QString &record : oldRecords) {
        auto it = oldCount.find(record);
        if (it != oldCount.end() && it.value() > 0) {
            --it.value();
            oldLeft << record;
        }
    }
    // What is left pairs up by key, in file order.
    QMap<QString, QStringList> oldByKey;
    for (const QString &record : oldLeft)
        oldByKey[yDiffKeyOf(record, key)] << record;
    for (const QString &record : newLeft) {
        // An unknown key creates an empty list here, which adds nothing to Removed below.
        QStringList &olds = oldByKey[yDiffKeyOf(record, key)];
        // Several records may share a key; they pair up one to one in order. Two old and three new
        // ones give two changes and one addition.
        if (olds.isEmpty())
            diff.Added << record;
        else
            diff.Changed.append({olds.takeFirst(), record});
    }
    for (const QStringList &olds : std::as_const(oldByKey))
        diff.Removed << olds;
    // Shown in one order whatever order the threads wrote them in.
    diff.Added.sort();
    diff.Removed.sort();
    std::sort(diff.Changed.begin(), diff.Changed.end());
    return diff;
}

QList<TyaFileDiff> yDiffOutputFolders(const QString &oldFolder, const QString &newFolder, TyaDiffKey key,
                                      QString &error)
{
    for (const QString &folder : {oldFolder, newFolder})
        if (!QFileInfo(folder).isDir()) {
            // The empty list is also the answer for folders without result files, so callers have
            // to look at error to tell the two apart.
            error = QStringLiteral("no such folder: %1").arg(folder);
            return {};
        }
    QStringList files = resultFiles(oldFolder) + resultFiles(newFolder);
    files.sort();
    // A file present in both folders was listed twice and is to be compared once.
    files.removeDuplicates();
    QList<TyaFileDiff> diffs;
    for (const QString &file : files)
        diffs << yDiffRecords(file, recordsOf(QDir(oldFolder).filePath(file)), recordsOf(QDir(newFolder).filePath(file)),
                              key);
    return diffs;
}

QString yDiffReport(const QList<TyaFileDiff> &diffs)
{
    QString text;
    for (const TyaFileDiff &diff : diffs) {
        if (diff.Equal())
            continue;
        text += diff.File + u'\n';
        for (const QString &record : diff.Added)
            text += QStringLiteral("  + ") + record + u'\n';
        for (const QString &record : diff.Removed)
            text += QStringLiteral("  - ") + record + u'\n';
        for (const auto &change : diff.Changed)
            text += QStringLiteral("  ~ ") + change.first + QStringLiteral("\n    ") + change.second + u'\n';
    }
    // Equal files are skipped above but get their count line here, which shows that they were
    // compared.
    for (const TyaFileDiff &diff : diffs)
        text += diff.CountLine() + u'\n';
    return text;
}
