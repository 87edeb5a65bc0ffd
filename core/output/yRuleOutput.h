#pragma once
// The files rules write their results to: where they may land, and how lines
// are added to them.
//
// Rule packages are downloaded, so a file name from a rule is outside input:
// it may name a file in the output folder or, through "%CurrentDir%", in the
// package's own folder (the folder of the rule set file), and nowhere else.

#include <QString>
#include <QStringList>

// The file a rule names (SaveFile, a Files line). "\" is read as "/"; a
// relative name is taken in the output folder (made absolute like every
// output path); an absolute one stands as it is. Folders that exist in
// another letter case are used as they are. Answers "" and logs why when the
// file would lie outside both the output folder and the rule set's folder
// (".." or an absolute path elsewhere, a drive letter).
QString yResolveRuleOutputFile(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile);

// Adds lines at the end of a text file, each ended by CR LF, creating the
// file when it is missing. The file keeps its encoding: a byte-order mark
// (UTF-8, UTF-16) is honoured, a file without one is UTF-8. A file in the
// legacy code page is converted to UTF-8 once, before the first append. A
// last line without its line break gets one first. Lines are never read back
// and written again, so adding to a long file costs only the new lines.
// Answers false with a message when the file cannot be written.
bool yAppendTextLines(const QString &fileName, const QStringList &lines, QString *error = nullptr);
