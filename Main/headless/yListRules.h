#pragma once
// trawlex-run --list-rules: the rule packages as the rule menu lists them
// (the choice of a package by its Predefined text is the project run's).

#include "TyaRunnerOptions.h"

// Prints the packages of --rules-dir (default: Rules in the program's
// folder); answers the exit code.
int yListRules(const TyaRunnerOptions &options);
