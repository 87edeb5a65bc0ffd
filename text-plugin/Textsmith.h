/* Textsmith: text procedures that rules call by export name.
 *
 * Every export takes one NUL-terminated UTF-16 text (a null pointer counts as
 * the empty text). A value procedure answers a NUL-terminated UTF-16 text
 * owned by the plug-in: copy it before the same thread calls into the plug-in
 * again and before unloading the library. A check procedure answers 0 for
 * false and anything else for true. No export ever fails: bad input gives the
 * empty text or false.
 */
#ifndef TEXTSMITH_H
#define TEXTSMITH_H

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#define TEXTSMITH_API __attribute__((visibility("default")))

/* Value procedures. */
TEXTSMITH_API const char16_t *GetMail(const char16_t *text);
TEXTSMITH_API const char16_t *GetTbDescText(const char16_t *text);
TEXTSMITH_API const char16_t *GetImageText(const char16_t *text);

/* Check procedures. */
TEXTSMITH_API unsigned char CheckMail(const char16_t *text);
TEXTSMITH_API unsigned char CheckUrl(const char16_t *text);

/* Pointer types for callers that resolve the exports by name. */
typedef const char16_t *(*TextsmithValueProc)(const char16_t *text);
typedef unsigned char (*TextsmithCheckProc)(const char16_t *text);

#ifdef __cplusplus
}
#endif

#endif /* TEXTSMITH_H */
