/*
 * Turns a download's name wish, URL and content type into a local path. Candidate cleans the
 * wished name, combines it with folder and URL, and has FixFileExt settle the extension last;
 * Build then asks yUniqueFileName for a free variant of that. FInfo is held by reference, so the
 * TyaDownloadInfo must outlive this object.
 */
#include "core/download/TyaLocalName.h"

#include "core/download/TyaDownloadInfo.h"
#include "core/download/TyaHttpInfoController.h"
#include "core/download/yLocalFile.h"
#include "core/text/yUrl.h"

#include <QDir>
#include <QFileInfo>

TyaLocalName::TyaLocalName(const TyaDownloadInfo &info, const QString &contentType)
    : FInfo(info), FContentType(contentType.trimmed())
{
}

QString TyaLocalName::OutputRoot() const
{
    const QString out = FInfo.FOutputPath;
    return QDir::cleanPath(QDir(out.isEmpty() ? QDir::currentPath() : out).absolutePath());
}

bool TyaLocalName::InsideOutput(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = OutputRoot();
    // The added slash keeps "/data/out2/f" from passing as a child of "/data/out"; the folder
    // itself does not count as inside.
    return clean.startsWith(root == QStringLiteral("/") ? root : root + u'/');
}

QString TyaLocalName::Build(const QString &partSuffix) const
{
    return yUniqueFileName(Candidate(), QStringLiteral("_%d"), partSuffix);
}

QString TyaLocalName::Candidate() const
{
    const QString url = yPercentDecode(FInfo.FUrl);
    QString folder = yCombinePath(FInfo.FOutputPath, ySanitizeSubFolder(FInfo.FSaveTo));
    QString name = FInfo.FLocalFileName;
    if (!name.trimmed().isEmpty()) {
        if (QDir::isAbsolutePath(name) && InsideOutput(name)) {
            // A full path this client chose before: keep its folder.
            const QFileInfo fi(QDir::cleanPath(name));
            folder = fi.path();
            name = ySanitizeFileName(fi.fileName(), u'#');
        } else {
            // A name from a page, a rule or a header: one flat name.
            name = ySanitizeFileName(name, u'#');
        }
    }
    name = yLocalFileNameFromUrl(url, folder, name);
    FixFileExt(name, yGetUrlFileExtEx(url), FInfo.FCheckFileType);
    return name;
}

void TyaLocalName::FixFileExt(QString &name, const QString &urlExt, bool checkFileType) const
{
    // A dot left of the last slash belongs to a folder, so "v1.2/readme" has no extension here.
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    QString ext = dot > slash ? name.mid(dot) : QString();
    if (ext.isEmpty()) {
        ext = urlExt;
        name += urlExt;
    }
    // Without type checking one extension, from the name or the URL, is enough; the content type
    // is then asked only when both lack it.
    if (!checkFileType && !ext.isEmpty())
        return;
    QString cext;
    if (!FContentType.isEmpty()) {
        cext = yGetHttpInfo()->GetFileExtByContentType(FContentType);
        if (cext.isEmpty())
            cext = urlExt;
        // A differing extension is appended, not swapped in: "a.php" with ".jpg" for its content
        // type becomes "a.php.jpg".
        if (!cext.isEmpty() && cext.compare(ext, Qt::CaseInsensitive) != 0)
            name += cext;
        if (!ext.isEmpty() && ext.compare(cext, Qt::CaseInsensitive) == 0)
            return;
        if (cext.isEmpty())
            cext = ext;
    } else {
        cext = ext;
    }
    if (cext.isEmpty())
        name += QStringLiteral(".tmp");
}
