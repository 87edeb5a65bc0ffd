/* Parsprobe: runs one rule over one page with the extraction engine and
 * reports every line the engine logs while doing so (token positions, flags
 * that switch, texts and titles taken).
 *
 * DebugParse
 *   notify    called once per log line, in order, before DebugParse returns,
 *             on the caller's thread; line is NUL-terminated UTF-16 and valid
 *             only during the call (copy it). Null: the lines are dropped.
 *   context   handed to notify unchanged.
 *   ruleKind  the page kind: "HtmlRule", "SubRule", "ListRule", "UrlRule"
 *             (any case); any other name gives the plain result parser. A
 *             text "<RuleName>=<path of a rule set file>" names a step of a
 *             rule set instead: its RuleType chooses the page kind and its
 *             options (UseCookie, RetryCount, ...) apply, as in a run.
 *   ruleFile  path of the step rule file to test.
 *   page      the whole page text; it is never fetched.
 *   position  not used.
 * The texts are copied at entry; a null text counts as empty. Answers false
 * when parsing ended early with an error (the lines delivered until then
 * stand), true otherwise. Calls from several threads are taken one at a time.
 */
#ifndef PARSPROBE_H
#define PARSPROBE_H

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdbool.h>
#include <stdint.h>
#include <uchar.h>
#endif

bool DebugParse(void (*notify)(void *context, const char16_t *line), void *context, const char16_t *ruleKind, const char16_t *ruleFile, const char16_t *page, int32_t position);

/* For callers that resolve the export by name. */
typedef bool (*ParsprobeDebugParseProc)(void (*notify)(void *context, const char16_t *line), void *context,
                                        const char16_t *ruleKind, const char16_t *ruleFile,
                                        const char16_t *page, int32_t position);

#ifdef __cplusplus
}
#endif

#endif /* PARSPROBE_H */
