#pragma once
// The parameter snippets: "Docs/ParamList.ini" beside the executable names,
// in [Items], one snippet file per line (title=file); each file becomes one
// tab of snippets. A snippet file holds one record per line (line breaks
// inside quotes belong to the record): name, text, help text, separated by
// commas; a field in quotes may hold commas and line breaks.

#include "Editor/TyaNTItems.h"

#include <QString>
#include <QStringList>

#include <vector>

class TyaParamCatalogue
{
public:
    struct Tab {
        QString Title;
        QString File;
        TyaNTItems Items;
    };

    // Reads the catalogue; a missing one gives no tabs.
    void Load(const QString &paramListFile);
    const std::vector<Tab> &Tabs() const { return FTabs; }

    static QString DefaultFile(); // <program folder>/Docs/ParamList.ini

    // The records of one snippet text, appended to items.
    static void ParseSnippets(const QString &text, TyaNTItems &items);
    // The file a catalogue line names: "%CurrentDir%" is the catalogue's
    // folder; a name that is no existing file is taken from the program's folder.
    static QString SnippetFile(const QString &catalogueFile, const QString &value);

private:
    std::vector<Tab> FTabs;
};
