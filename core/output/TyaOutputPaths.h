#pragma once
// The files rules write their results to: where they may land. One object
// per run keeps the answers it gave, so the folder walks are not repeated
// for every page.
//
// Rule packages are downloaded, so a file name from a rule is outside input:
// it may name a file in the output folder or, through "%CurrentDir%", in the
// package's own folder (the folder of the rule set file), and nowhere else.

#include <QHash>
#include <QMutex>
#include <QString>

#include <sys/types.h>

class TyaOutputPaths
{
public:
    // The file a rule names (SaveFile, a Files line). "\" is read as "/"; a
    // relative name is taken in the output folder (made absolute like every
    // output path); an absolute one stands as it is. Folders that exist in
    // another letter case are used as they are. Answers "" and logs why when
    // the file would lie outside both the output folder and the rule set's
    // folder (".." or an absolute path elsewhere, a drive letter).
    // Without checkOnDisk an answer accepted before is given again without
    // looking whether the file is still what it was (for callers that do not
    // write to it now). Safe from any thread.
    QString Resolve(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile,
                    bool checkOnDisk = true);

private:
    // Accepted names whose file does not exist (yet): kept while the file is
    // still missing and its folder is the same folder (no link put in its place).
    struct MissingFile {
        QString file;
        dev_t folderDevice = 0;
        ino_t folderInode = 0;
    };

    QMutex FMutex;
    // Accepted answers, kept while their file exists and is no symbolic link.
    QHash<QString, QString> FResolved;
    QHash<QString, MissingFile> FMissing;
};
