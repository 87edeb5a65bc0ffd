/*
 * Applies one find and replace rule to one field of a download item. The replace text is resolved
 * first, then the field picks the rule: the URL has its own branch for decoding and encoding, the
 * file name adds the extension rule, and the rest share plainRule().
 */
#include "yDownloadReplace.h"

#include "core/download/TyaDownloadItem.h"
#include "core/text/yUrl.h"

#include <QUrl>

namespace {

bool is(const QString &text, const char *special)
{
    return text.compare(QLatin1String(special), Qt::CaseInsensitive) == 0;
}

QString replaced(QString text, const QString &find, const QString &replace, bool ignoreCase)
{
    return text.replace(find, replace, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Empty F: R; "[Add]": appended; otherwise every F replaced.
QString plainRule(const QString &value, const QString &find, const QString &replace, bool ignoreCase)
{
    // Has to be tested before replaced(): QString::replace() with an empty search text would
    // insert the new text around every character.
    if (find.isEmpty())
        return replace;
    if (is(find, "[Add]"))
        return value + replace;
    return replaced(value, find, replace, ignoreCase);
}

QString withExtension(const QString &fileName, const QString &extension)
{
    const int slash = int(std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    // A dot counts only after the last slash of either kind: "dir.v2/file" with ".zip" gives
    // "dir.v2/file.zip", while "a/b.tar.gz" gives "a/b.tar.zip". With neither dot nor slash both
    // positions are -1 and the extension is appended.
    return dot > slash ? fileName.left(dot) + extension : fileName + extension;
}

} // namespace

void yReplaceInItem(TyaDownloadItem &item, TyaReplaceField field, const QString &find, const QString &replaceText,
                    bool ignoreCase)
{
    // Resolved once from the URL as it is before the change, so a rule on the URL field can still
    // use the old document name.
    QString replace = replaceText;
    if (is(replace, "[UFile]"))
        replace = yGetUrlDocument(item.Url());
    else if (is(replace, "[UExt]"))
        replace = yGetUrlDocumentExt(item.Url());

    switch (field) {
    case yrfUrl: {
        QString url = item.Url();
        if (find.isEmpty()) {
            if (is(replace, "/d"))
                url = QUrl::fromPercentEncoding(url.toUtf8());
            else if (is(replace, "/e"))
                url = QString::fromUtf8(QUrl(url, QUrl::TolerantMode).toEncoded());
            else
                url = replace;
        } else if (is(find, "[Add]")) {
            url += replace;
        } else {
            url = replaced(url, find, replace, ignoreCase);
        }
        item.SetUrl(url);
        break;
    }
    case yrfFileName:
        // Special for this field only; for the other fields "[Ext]" is ordinary text to search
        // for.
        if (is(find, "[Ext]"))
            item.FFileName = withExtension(item.FFileName, replace);
        else
            item.FFileName = plainRule(item.FFileName, find, replace, ignoreCase);
        break;
    case yrfSaveTo:
        item.FSaveTo = plainRule(item.FSaveTo, find, replace, ignoreCase);
        break;
    case yrfReferer:
        item.FReferer = plainRule(item.FReferer, find, replace, ignoreCase);
        break;
    }
}
