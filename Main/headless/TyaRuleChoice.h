#pragma once
// The rule packages as the rule menu lists them: trawlex-run --list-rules,
// and the choice of a package by its Predefined text when a rule-set run
// names start URLs but no --rules.

#include <QString>
#include <QStringList>

bool yIsListRules(const QStringList &arguments);
// Prints the packages; answers the exit code.
int yListRules(const QStringList &arguments);

// Start URLs are given (--url, --urls-file) but no --rules, --project or
// --download.
bool yWantsRuleChoice(const QStringList &arguments);
// Puts "--rules <chosen Rules.ini>" into the arguments (and drops
// --rules-dir). False, with the reason in message, when no package's
// Predefined occurs in the first start URL; true with a note in message
// otherwise.
bool yChooseRuleByPredefined(QStringList &arguments, QString &message);

// The commands of this file and of TyaProjectRun on the whole command line:
// --project, --list-rules, a rule-set run without --rules, and --help.
// Answers the exit code, or -1 when the command line is none of them.
int yRunProjectCommands(const QStringList &arguments);
