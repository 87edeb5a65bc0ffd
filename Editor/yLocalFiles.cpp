/*
 * Picks the file paths out of a drag's URLs, in their order, leaving out those not local.
 */
#include "Editor/yLocalFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList yLocalFilesOf(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}
