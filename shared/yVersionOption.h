#pragma once
// "--version" for every program: answered before any window or display is
// needed, so that it works on a server and in packaging scripts.

// When one argument is "--version", prints "<program> <version>" to standard
// output and answers true (the caller then ends with status 0).
bool yPrintVersionIfAsked(int argc, char **argv, const char *program);
