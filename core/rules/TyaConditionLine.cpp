/*
 * Splits one rule line into a typed condition so that evaluation needs no text parsing. The key
 * decides the kind, tested in the order no name, reserved, sub-item, compare, and only a compare
 * line has its value split into fields.
 */
#include "core/rules/TyaConditionLine.h"

#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"

namespace {

bool isReservedKey(QStringView key)
{
    static constexpr const char16_t *kReserved[] = {
        u"Or", u"ItemListIndex", u"ItemListName", u"GetTextProc", u"Unique", u"CheckValue", u"CheckTextProc",
    };
    for (const char16_t *r : kReserved)
        if (key.compare(QStringView(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TyaConditionLine TyaConditionLine::parse(const QString &line)
{
    TyaConditionLine c;
    const qsizetype eq = line.indexOf(u'=');
    const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).first(eq);
    if (eq < 0 || yTrimBlanks(key).isEmpty())
        return c; // NoName
    const QString value = line.mid(eq + 1);
    const QStringView k = yTrimBlanks(key);
    // Reserved keys leave with nothing but their kind set, so their values are not kept here.
    if (isReservedKey(k)) {
        c.kind = Reserved;
        return c;
    }
    // Any other key beginning with "Sub" lands here, so a parameter with such a name cannot be
    // compared.
    if (k.startsWith(u"Sub", Qt::CaseInsensitive)) {
        c.kind = SubItem;
        c.subName = yTrimBlanks(value).toString();
        return c;
    }
    c.kind = Compare;
    c.param = TyaParamRef::make(k.toString());

    QStringList fields;
    yExtractFields(QStringLiteral(","), QString(), value, false, &fields);
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    const int cmp = yReadRuleInt(field(1), 0);
    // "PrevText=Index,2" gives StartsWith; a number outside 0 to 4, such as 7, falls back to
    // EqualIgnoringCase.
    c.comparison = cmp >= 0 && cmp <= 4 ? Comparison(cmp) : EqualIgnoringCase;
    c.negate = yReadRuleBool(field(2), false);
    c.orJoin = yReadRuleBool(field(3), false);
    c.keepBlanks = yReadRuleBool(field(4), false);
    c.expected = TyaParamRef::make(field(0));
    c.expectedText = c.keepBlanks ? field(0) : yTrimBlanks(field(0)).toString();
    return c;
}
