#pragma once
// The options a step's rule file sets on its page parser, as the rule master
// reads them (TyaRuleMaster::ReadParserOptions before the page, the item
// templates after it). An option the rule does not name stays empty: the
// parser keeps its page kind's default.

#include <QChar>
#include <QString>

#include <optional>

struct TyaParserOptions
{
    std::optional<QString> TextSepStr;
    std::optional<bool> TextDequoted;
    // SuppersSepStr: named by the rule (found), and the separator it gives
    // (none when its looked-up value is empty: the parser keeps ";").
    bool SuppersSepStrFound = false;
    std::optional<QChar> SuppersSepStr;
    std::optional<bool> SupperMode;
    std::optional<QString> Suppers;
    std::optional<QString> BannedStr;
    std::optional<bool> EmptyElement;
    std::optional<int> LimitedCount;
    // Templates applied to every finished item (looked up after the page).
    std::optional<QString> ItemText;
    std::optional<QString> ItemTitle;
};
