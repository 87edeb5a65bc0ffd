/*
 * Turns a language file into the lines of its text section and hands them to the language text
 * table, and finds a title for the file.
 */
#include "shared/TyaLanguageHelper.h"

#include "shared/yTrimText.h"

#include "shared/TyaIniFile.h"
#include "shared/yLanguageText.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>

namespace {

// Blanks and control characters on either side go, as everywhere in the
// system's text files; other Unicode spaces stay.
QString trimControls(const QString &s)
{
    return yTrimText(s);
}

} // namespace

// With section Res, the lines "[Res]", "a", "[X]", "b", "[res]", "c" give "a" and "c". Blanks
// inside the brackets count, so "[ Res ]" does not start the section but ends it.
QStringList TyaLanguageHelper::CollectSectionLines(const QStringList &fileLines, const QString &section)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    QStringList out;
    bool collecting = false;
    for (const QString &raw : fileLines) {
        const QString line = trimControls(raw);
        if (line.startsWith(QLatin1String(";;")))
            continue;
        // Must come before the general bracket test, which would otherwise take the wanted header
        // for the end of the section.
        if (line.compare(header, Qt::CaseInsensitive) == 0) {
            collecting = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            collecting = false;
            continue;
        }
        if (collecting)
            out.append(line);
    }
    return out;
}

bool TyaLanguageHelper::LoadFromFile(const QString &fileName)
{
    TyaDecodedText decoded;
    if (!yReadTextFile(fileName, decoded))
        return false;
    // Reached only after a successful read. A file without the section passes on an empty list.
    ySetLanguageLines(CollectSectionLines(ySplitLines(decoded.text), FResSectionName));
    return true;
}

QString TyaLanguageHelper::GetTitleByFileName(const QString &fileName)
{
    // completeBaseName cuts only the last extension: "a.b.en" gives "a.b".
    const QString title = TyaIniFile::open(fileName)->readString(u"Language", u"Title");
    return title.isEmpty() ? QFileInfo(fileName).completeBaseName() : title;
}
