/*
 * Turns a catalogue file into tabs of snippets. Load walks the keys of [Items], resolves each
 * value to a file through SnippetFile, decodes that file, and hands the text to ParseSnippets,
 * which fills the items of the tab being built. Each Load replaces the tabs of the one before.
 */
#include "Editor/TyaParamCatalogue.h"

#include "core/rules/yRuleFile.h"
#include "core/text/yRecords.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>

QString TyaParamCatalogue::DefaultFile()
{
    return yFindAppFile(QStringLiteral("Docs/ParamList.ini"));
}

QString TyaParamCatalogue::SnippetFile(const QString &catalogueFile, const QString &value)
{
    QString path = value;
    path.replace(QStringLiteral("%CurrentDir%"), QFileInfo(catalogueFile).absolutePath(), Qt::CaseInsensitive);
    path = yResolveRulePath(path);
    if (QFileInfo(path).isFile())
        return path;
    // The fallback starts again from value as written, not from the path with %CurrentDir% already
    // replaced.
    return yFindAppFile(yRulePath(value));
}

void TyaParamCatalogue::ParseSnippets(const QString &text, TyaNTItems &items)
{
    QStringList records;
    ySplitRecords(text, &records);
    for (const QString &record : records) {
        const QString line = record.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields;
        yExtractFields(QStringLiteral(","), QString(), line, true, &fields);
        const QString name = fields.value(0);
        const QString body = fields.value(1);
        // A record a,b,c displays c; a record a,b has no third field and displays its body b.
        const QString display = fields.size() > 2 ? fields.value(2) : body;
        items.AddItem(name, body, display);
    }
}

void TyaParamCatalogue::Load(const QString &paramListFile)
{
    FTabs.clear();
    const auto ini = TyaIniFile::open(paramListFile);
    for (const QString &title : ini->keyNames(u"Items")) {
        Tab tab;
        tab.Title = title;
        tab.File = SnippetFile(paramListFile, ini->readString(u"Items", title));
        TyaDecodedText decoded;
        // A file that is not found or cannot be read still gets its tab, only without items.
        if (!tab.File.isEmpty() && yReadTextFile(tab.File, decoded))
            ParseSnippets(decoded.text, tab.Items);
        FTabs.push_back(std::move(tab));
    }
}
