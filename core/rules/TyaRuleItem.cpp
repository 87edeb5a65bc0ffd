/*
 * Prepares a rule section for repeated evaluation. SetItemList parses its lines into conditions,
 * picks out the first Value and ItemListIndex, and then calls UpdateStops to mark where evaluation
 * may end early. Code that later changes a condition's kind or orJoin must call UpdateStops again.
 */
#include "core/rules/TyaRuleItem.h"

#include "core/text/yRuleText.h"

namespace {

bool keyIs(const QString &line, QStringView key)
{
    const qsizetype eq = line.indexOf(u'=');
    const QStringView k = eq < 0 ? QStringView(line) : QStringView(line).first(eq);
    return yTrimBlanks(k).compare(key, Qt::CaseInsensitive) == 0;
}

QString valueOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

} // namespace

TyaRuleItem::TyaRuleItem(const QString &name)
{
    SetItemName(name);
}

void TyaRuleItem::SetItemName(const QString &name)
{
    FItemName = name;
    FFoldedName = name.toCaseFolded();
}

void TyaRuleItem::SetItemList(const QStringList &lines)
{
    FItemList = lines;
    FConditions.clear();
    FConditions.reserve(lines.size());
    FHasValue = false;
    FValue = TyaParamRef();
    FItemListIndex = -1;
    bool indexSeen = false;
    for (const QString &line : lines) {
        if (!FHasValue && keyIs(line, u"Value")) {
            FHasValue = true;
            FValue = TyaParamRef::make(valueOf(line));
        }
        if (!indexSeen && keyIs(line, u"ItemListIndex")) {
            indexSeen = true;
            FItemListIndex = yReadRuleInt(valueOf(line), -1);
        }
        FConditions.push_back(TyaConditionLine::parse(line));
    }
    // Stays -1 both without a Value line and with the "%Name%" form, so HasValue is needed to tell
    // them apart.
    FConstantValue = FHasValue && !FValue.percent ? (yReadRuleBool(FValue.text, false) ? 1 : 0) : -1;
    UpdateStops();
}

void TyaRuleItem::UpdateStops()
{
    // Walking backwards: can the lines after i only AND (only OR) into the
    // result, without a sub-item (whose counters must still move)?
    bool allAnd = true;
    bool allOr = true;
    // The test precedes the decrement, so the unsigned index ends at 0 and an empty list is
    // skipped.
    for (size_t i = FConditions.size(); i-- > 0;) {
        TyaConditionLine &line = FConditions[i];
        // Set before this line's own kind is considered, because the flags speak of the lines
        // after it. For plain A, plain B and OR line C, C gets both flags, B only stopIfTrue, and
        // A neither.
        line.stopIfFalse = allAnd;
        line.stopIfTrue = allOr;
        switch (line.kind) {
        case TyaConditionLine::Reserved:
            break;
        case TyaConditionLine::NoName:
            allOr = false;
            break;
        case TyaConditionLine::SubItem:
            // Rules out stopping on all earlier lines, so that the sub-item is still reached.
            allAnd = allOr = false;
            break;
        case TyaConditionLine::Compare:
            if (line.orJoin)
                allAnd = false;
            else
                allOr = false;
            break;
        }
    }
}
