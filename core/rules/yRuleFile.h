#pragma once
// Finding rule files, reading values from them and deciding where a rule
// writes its results.
//
// Rule packages are written on Windows: their paths use "\" as separator and
// name files without regard to case. Here a path from a rule file is read
// with "\" taken as "/"; an absolute path (leading "/") counts as "having a
// drive"; a drive letter ("C:") is recognised and refused; and a name that
// does not exist exactly is matched per component ignoring case.

#include "shared/yPathCase.h" // yResolvePathIgnoringCase

#include <QString>
#include <QStringList>

#include <memory>

class TyaIniFile;

// INI reads for rule files. Empty file or section: "" / the default.
// yReadIniString replaces every "%CurrentDir%" (any case) by the folder of
// the INI file, without a trailing "/".
QString yReadIniString(const QString &section, const QString &key, const QString &file, const QString &def);
int yReadIniInteger(const QString &section, const QString &key, const QString &file, int def);
bool yReadIniBool(const QString &section, const QString &key, const QString &file, bool def);
// The parsed file the three readers above read (a name that is not there
// is looked for ignoring case); never null.
std::shared_ptr<const TyaIniFile> yOpenRuleIni(const QString &file);

// [Options] of a rule file; "" when the file or key is empty.
QString yReadRuleOption(const QString &ruleFile, const QString &key, const QString &def);

// The file of a step from [Rules] of the rule set; a relative name that does
// not exist as given is taken from the program's folder. "" when the name is
// empty or the path names a drive letter.
QString yGetRuleFile(const QString &topRuleFile, const QString &ruleName);

// One line per step of [Rules] whose rule file is not there:
// 'step "Name": rule file not found: <path>' (the path as written when it
// cannot be resolved at all).
QStringList yMissingStepRuleFiles(const QString &topRuleFile);

// A path with a drive is kept; otherwise it is taken relative to the
// program's folder. A drive-letter path gives "" (it cannot exist here).
QString yGetAbsolutePath(const QString &path);

// Output file of a rule: "" when the rule's NoSave is set (or the output
// folder is a drive-letter path); otherwise the output folder, "/", and the
// rule's SaveFile (or the given key), else the default file. A name that
// would leave the output folder ("..", absolute, drive) is replaced by the
// default file.
QString yGetSaveFile(const QString &ruleName, const QString &defaultFile, const QString &topRuleFile,
                     const QString &key, const QString &outputPath);

// Appends <program folder>/Rules/<each subfolder>/Rules.ini that exists,
// in folder-name order.
void yListRuleFiles(QStringList &list);
// Ascending by [Options] RuleIndex; missing or not a number sorts last.
void ySortRulesByIndex(QStringList &list);
// Name of the folder that holds the file (a rule's display name).
QString yGetFolderName(const QString &file);

// The list file a section's "@File" names, as found: a relative name is
// taken from the rule file's folder; an absolute one ("/list.txt") that
// does not exist is taken from that folder too, without its leading "/"
// (packages written for Windows name their own files so). "" with a reason
// in why when it cannot be used.
QString yResolveListFile(const QString &ruleFile, const QString &fileFromRule, QString &why);

// "\" read as "/".
QString yRulePath(const QString &pathFromRule);
// Absolute (leading "/" or "\") or a drive letter and colon.
bool yPathHasDrive(const QString &path);
// A drive letter and colon ("C:", "c:\x").
bool yPathHasDriveLetter(const QString &path);
// yRulePath, then yResolvePathIgnoringCase.
QString yResolveRulePath(const QString &pathFromRule);
