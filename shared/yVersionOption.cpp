/*
 * Compares each argument after the program name exactly with "--version" and stops at the first
 * match.
 */
#include "shared/yVersionOption.h"

#include <cstdio>
#include <cstring>

bool yPrintVersionIfAsked(int argc, char **argv, const char *program)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, TRAWLEX_VERSION);
            return true;
        }
    }
    return false;
}
