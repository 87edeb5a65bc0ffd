#pragma once
// Text rules of the paging step: counts read from page or rule texts, the
// "N,op" arithmetic applied to page numbers and counts, and the page URL
// built from a pattern. Pure functions; nothing here reads a rule file.

#include <QString>

// Upper bound of every page and item count, so a page that shows an absurd
// number cannot make the step loop or allocate without end.
inline constexpr int kMaxPageCount = 9999999;

// The first number in text (leading zeros and signs dropped, "," removed),
// 0 when there is none, capped at kMaxPageCount. found/capped tell which.
int yReadPageCount(const QString &text, bool *found = nullptr, bool *capped = nullptr);

// "N,op" applied to value: "+" adds N, "-" subtracts, "/" divides truncating,
// "%" divides rounding up (value unchanged for N = 0), anything else
// multiplies. Both fields empty: value unchanged; N not a number counts as 0.
qint64 yApplyPageCalc(qint64 value, const QString &calc);

// The page URL of one token from a pattern: every pageSign (ignoring case)
// becomes token; "%Url%" becomes the base URL (parentUrl cut before the
// first deleteSign, trimmed) and "%UrlEx%" the base without its file
// extension. A "/" right after either placeholder is dropped when the base
// already ends with one.
QString yFormatPageUrl(const QString &pattern, const QString &pageSign, const QString &token,
                       const QString &parentUrl, const QString &deleteSign);
