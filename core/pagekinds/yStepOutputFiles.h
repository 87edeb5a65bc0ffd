#pragma once
// The files the steps of a rule set write into an output folder: each
// step's CSV file (SaveFile or its page kind's default), the files of an
// item page's Files section, and the JSON Lines beside each. For starting a
// job's output afresh.

#include <QString>
#include <QStringList>

QStringList yStepOutputFiles(const QString &ruleSetFile, const QString &outputPath);

// Moves the files that exist out of the way: to the desktop's trash (with
// toTrash, when that works), else into "<outputPath>/previous-<date-time>/"
// (relative paths kept). Answers "file -> where" per file moved; failures
// go to errors.
QStringList yMoveAsideOutputFiles(const QStringList &files, const QString &outputPath, bool toTrash,
                                  QStringList &errors);
