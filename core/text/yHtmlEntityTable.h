#pragma once
// The named character references of HTML (the whole set, legacy names
// without ";" included), sorted by name. Read-only data.

struct TyaHtmlEntity {
    const char16_t *Name;    // without "&", with its ";" when it has one
    char32_t CodePoints[2];  // the second is 0 for a single character
};

extern const TyaHtmlEntity kHtmlEntities[];
extern const int kHtmlEntityCount;
// The longest name (characters, ";" included).
constexpr int kHtmlEntityMaxName = 32;
