#pragma once
// What the editor's rule commands do on disk: packages ("rules") are the
// folders under "Rules" beside the executable with their "Rules.ini";
// steps ("items") are the keys of its [Rules] section and their files.

#include <QString>
#include <QStringList>

class TyaRulePackages
{
public:
    enum Result {
        Done,
        Exists,  // the package or step is there already: nothing changed
        Invalid, // the name cannot name a folder, file or key
        Failed   // the file system refused
    };

    // <program folder>/Rules
    static QString RulesDir();
    // Rules/Docs/templates/Rules.ini, copied into every new package.
    static QString TemplateFile();
    // A name usable as a folder, a file name and a key: not blank, no path
    // separators, no "=", not "." or "..", not starting with "[" or ";".
    static bool ValidName(const QString &name);

    // A new package: the template's rule set and step files, or an empty
    // Rules.ini. ruleSet receives the new rule set file.
    static Result AddRule(const QString &name, QString *ruleSet = nullptr);
    // A copy of a package under a new name: its rule set file and the given
    // files of its steps (and value list), each under its own name; files
    // there already are kept.
    static Result CopyRule(const QString &ruleSetFile, const QStringList &files, const QString &newName,
                           QString *ruleSet = nullptr);
    // Moves the package's folder to the desktop's trash.
    static Result DeleteRule(const QString &ruleSetFile);
    // A new empty step file <name>.ini beside the rule set, listed in
    // [Rules] as "%CurrentDir%\<name>.ini".
    static Result AddItem(const QString &ruleSetFile, const QString &name);
    // Takes the step out of [Rules] and moves its file to the trash when
    // the file lies in the package's folder, is not the rule set file and
    // no other step uses it.
    static Result DeleteItem(const QString &ruleSetFile, const QString &ruleName);
    // Renames the step's key in [Rules] where it stands (the walk keeps its
    // order) and its own section of options with it; the step's file keeps
    // its name.
    static Result RenameItem(const QString &ruleSetFile, const QString &oldName, const QString &newName);
};
