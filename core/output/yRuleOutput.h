#pragma once
// The files rules write their results to: where they may land, and how lines
// are added to them.
//
// Rule packages are downloaded, so a file name from a rule is outside input:
// it may name a file in the output folder or, through "%CurrentDir%", in the
// package's own folder (the folder of the rule set file), and nowhere else.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The file a rule names (SaveFile, a Files line). "\" is read as "/"; a
// relative name is taken in the output folder (made absolute like every
// output path); an absolute one stands as it is. Folders that exist in
// another letter case are used as they are. Answers "" and logs why when the
// file would lie outside both the output folder and the rule set's folder
// (".." or an absolute path elsewhere, a drive letter).
// Without checkOnDisk an answer accepted before is given again without
// looking whether the file is still what it was (for callers that do not
// write to it now).
QString yResolveRuleOutputFile(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile,
                               bool checkOnDisk = true);

// Adds lines at the end of a text file, each ended by CR LF, creating the
// file when it is missing. The file keeps its encoding: a byte-order mark
// (UTF-8, UTF-16) is honoured, a file without one is UTF-8. A file in the
// legacy code page is converted to UTF-8 once, before the first append. A
// last line without its line break gets one first. Lines are never read back
// and written again, so adding to a long file costs only the new lines.
// Answers false with a message when the file cannot be written.
// With a header, a file that is new or empty starts with that line.
bool yAppendTextLines(const QString &fileName, const QStringList &lines, QString *error = nullptr,
                      const QString &header = QString());

// Where yAppendTextLines sends its lines instead of the files, when set (a
// worker of a job shared by several machines hands them to the job). Set it
// before a run starts and clear it after; the sink answers as the append
// would, and runs on the thread that appends.
using TyaAppendSink = std::function<bool(const QString &fileName, const QStringList &lines, const QString &header)>;
void ySetAppendSink(TyaAppendSink sink);

// Makes the folder of an output file unless this process has made or found
// it before (a folder removed later is made again by the append that needs
// it). Answers false with "Cannot create the folder <folder>".
bool yMakeFolderOf(const QString &fileName, QString *error = nullptr);

// Closes the files yAppendTextLines keeps open between appends (the end of
// a run); the next append opens them again.
void yReleaseAppendedFiles();

// Lines added to each file by yAppendTextLines since the process started
// (header lines not counted), by file name.
QHash<QString, qint64> yAppendedLineCounts();

// How the writers of this process write, beside what each rule says (the
// runner's command line sets them).
struct TyaOutputOptions {
    bool JsonLines = false; // every step also writes JSON Lines (a step may ask with JsonLines=1)
    bool Header = false;    // new CSV files start with a row naming the fields
};
void ySetOutputOptions(const TyaOutputOptions &options);
TyaOutputOptions yOutputOptions();

// JSON Lines beside a CSV file: "products.csv" -> "products.jsonl".
QString yJsonLinesFileOf(const QString &csvFile);
// One object of a JSON Lines file: {"name":"value",...} in the given order,
// values exactly as they are (quotes, commas, line breaks, any script).
QString yJsonObjectLine(const QStringList &names, const QStringList &values);
