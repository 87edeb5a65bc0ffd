/* The plug-in header must be usable from C: it compiles as C, its pointer
 * types match its declarations, and an export resolved through them works. */
#include "text-plugin/Textsmith.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

_Static_assert(__builtin_types_compatible_p(__typeof__(&GetImageText), TextsmithValueProc),
               "value export type");
_Static_assert(__builtin_types_compatible_p(__typeof__(&CheckUrl), TextsmithCheckProc),
               "check export type");

static int same_text(const char16_t *a, const char16_t *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "plugins/Textsmith.so";
    void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    int failed = 0;
    /* POSIX guarantees that dlsym's object pointer converts to a function
       pointer; ISO C does not, so it is copied rather than cast. */
    TextsmithValueProc image;
    TextsmithCheckProc url;
    void *symbol = dlsym(lib, "GetImageText");
    memcpy(&image, &symbol, sizeof image);
    symbol = dlsym(lib, "CheckUrl");
    memcpy(&url, &symbol, sizeof url);
    if (!image || !url) {
        fprintf(stderr, "missing export\n");
        failed = 1;
    } else {
        if (!same_text(image(u"/dm/a.jpg"), u"/di/a.jpg")) {
            fprintf(stderr, "GetImageText gave a wrong text\n");
            failed = 1;
        }
        if (url(u"#") != 0 || url(u"#top") == 0) {
            fprintf(stderr, "CheckUrl gave a wrong answer\n");
            failed = 1;
        }
    }
    dlclose(lib);
    return failed;
}
