#pragma once
// trawlex-run --diff OLD NEW and the comparison at the end of a run with
// --compare-with: the result files of two output folders compared record
// by record, printed to standard output. Answers 0 equal, 1 different,
// 2 a folder that is missing.

#include "TyaRunnerOptions.h"

int yRunDiff(const TyaRunnerOptions &options);
int yCompareOutputs(const QString &oldFolder, const QString &newFolder, const QString &diffKey);
