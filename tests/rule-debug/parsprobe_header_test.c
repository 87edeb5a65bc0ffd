/* The library's public header must be usable from C: it compiles as C, the
 * export has the declared type, and a call through it parses a page and
 * reports its lines, in order, before it returns. */
#include "rule-debug/Parsprobe.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Writes a small rule to a fresh temporary folder, loads the library by path, looks up its export
   and calls it once with a collector and once without. The collector keeps its counts in a struct
   on main's stack, reached through the context pointer, and main reads them as soon as the call
   returns. Failures after loading add up in one flag, which becomes the exit status. The assertion
   here ties the declared export to the pointer type, which the untyped result of dlsym cannot do
   at run time. */
_Static_assert(__builtin_types_compatible_p(__typeof__(&DebugParse), ParsprobeDebugParseProc),
               "export type");

struct seen {
    int lines;
    int item_texts;   /* "[ItemText Geted: ...]" lines */
    int last_kind;    /* 1 "Begin Parse. ", 2 "End Parse. " */
    /* Set when an end line comes without a begin line since the last end, so a second end line
       counts too. */
    int order_broken;
};

/* The prefix must be ASCII, one byte for one UTF-16 unit. A line shorter than the prefix stops at
   its own terminator, which differs from the prefix character there. */
static int starts_with(const char16_t *line, const char *prefix)
{
    while (*prefix) {
        if (*line != (char16_t)(unsigned char)*prefix)
            return 0;
        ++line;
        ++prefix;
    }
    return 1;
}

static void collect(void *context, const char16_t *line)
{
    struct seen *s = context;
    ++s->lines;
    if (starts_with(line, "[ItemText Geted: "))
        ++s->item_texts;
    if (starts_with(line, "[Begin Parse. "))
        s->last_kind = 1;
    if (starts_with(line, "[End Parse. ")) {
        if (s->last_kind != 1)
            s->order_broken = 1;
        s->last_kind = 2;
    }
}

static const char rule[] =
    "[Start]\r\nElementName=p\r\n"
    "[ItemStart]\r\nElementName=a\r\nAttriName=href\r\n"
    "[ItemTextStart]\r\nElementName=a\r\nAttriName=href\r\n"
    "[ItemTextEnd]\r\nAttriName=href,0,1\r\n"
    "[ElementEnd-a]\r\nName=ItemEnd\r\nValue=1\r\n";

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "libparsprobe.so";
    /* An array, not a pointer to a literal, because mkdtemp writes the final name into it. */
    char folder[] = "/tmp/parsprobe-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    /* sizeof folder already counts the terminator, and "/Rule.ini" needs 9 of the 16 extra bytes. */
    char rule_path[sizeof folder + 16];
    snprintf(rule_path, sizeof rule_path, "%s/Rule.ini", folder);
    FILE *f = fopen(rule_path, "wb");
    if (!f || fwrite(rule, 1, sizeof rule - 1, f) != sizeof rule - 1) {
        perror("rule file");
        return 1;
    }
    /* Closing flushes the buffered rule to disk before the library opens it by path. */
    fclose(f);
    /* The same path as UTF-16 (it is plain ASCII). */
    char16_t rule_path16[sizeof rule_path];
    size_t i = 0;
    for (; rule_path[i]; ++i)
        rule_path16[i] = (char16_t)(unsigned char)rule_path[i];
    /* The loop stops at the terminator without copying it. */
    rule_path16[i] = 0;

    int failed = 0;
    void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        failed = 1;
    } else {
        ParsprobeDebugParseProc debug_parse;
        void *symbol = dlsym(lib, "DebugParse");
        /* Copied bytewise because ISO C defines no conversion from an object pointer to a function
           pointer. */
        memcpy(&debug_parse, &symbol, sizeof debug_parse);
        if (!debug_parse) {
            fprintf(stderr, "missing export\n");
            failed = 1;
        } else {
            struct seen s = {0, 0, 0, 0};
            const char16_t *page = u"<p>Links<a href=\"/a\">A</a><a href=\"/b\">B</a></p>";
            if (!debug_parse(collect, &s, u"HtmlRule", rule_path16, page, -1)) {
                fprintf(stderr, "DebugParse answered false\n");
                failed = 1;
            }
            /* The page has two links, hence two item texts. */
            if (s.item_texts != 2 || s.last_kind != 2 || s.order_broken) {
                fprintf(stderr, "unexpected lines: %d lines, %d texts\n", s.lines, s.item_texts);
                failed = 1;
            }
            /* No target: the call still parses and answers true. */
            if (!debug_parse(NULL, NULL, u"HtmlRule", rule_path16, page, 12345)) {
                fprintf(stderr, "DebugParse without a target answered false\n");
                failed = 1;
            }
        }
        /* Only the export leaves the library. */
        if (dlsym(lib, "yDebugLog") || dlsym(lib, "_Z9yDebugLogRK7QStringib")) {
            fprintf(stderr, "engine symbols are visible\n");
            failed = 1;
        }
        dlclose(lib);
    }
    unlink(rule_path);
    rmdir(folder);
    return failed;
}
