#pragma once
// trawlex-run --rules: runs the steps of a rule set over start URLs as the
// main program does (CSV files in the output folder; found files handed to
// the download engine), shows progress on the terminal and prints a
// summary. Answers the process exit code.

#include "TyaRuleRunOptions.h"

int yRunRules(const TyaRuleRunOptions &options);
