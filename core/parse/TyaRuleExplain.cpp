/*
 * Takes snapshots of an item machine's flags and renders recorded evaluations as short readable
 * text. An item's text is made of the texts of its lines, and a failed sub-item line looks into
 * the sub-item's own record for the line that made it fail, so the rendering can recurse. The
 * search for the failed line also gives the measure of how close an item came to firing.
 */
#include "core/parse/TyaRuleExplain.h"

#include "core/rules/TyaRuleItemInfo.h"

#include <QStringList>

namespace {

const QString kHeld = QStringLiteral(" \u2713");
const QString kFailed = QStringLiteral(" \u2717");

// Page texts can be long: a line shows their start.
QString shown(const QString &text)
{
    // Line breaks are replaced one for one, so they do not change the length. A text of 75
    // characters becomes its first 60 and an ellipsis, while one of exactly 60 is shown whole.
    constexpr qsizetype kMax = 60;
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (t.size() > kMax)
        t = t.left(kMax) + QStringLiteral("\u2026");
    // An empty value is shown as a pair of quotes, so that it stays visible behind the comparison
    // sign.
    return t.isEmpty() ? QStringLiteral("\"\"") : t;
}

} // namespace

// Copies the values, so the snapshot does not follow later changes of the machine.
TyaMachineState TyaMachineState::Of(const TyaRuleItemInfo &info)
{
    TyaMachineState s;
    s.ContentStart = info.ContentStart();
    s.ContentEnd = info.ContentEnd();
    s.ItemStart = info.ItemStart();
    s.ItemEnd = info.ItemEnd();
    s.ItemTextStart = info.ItemTextStart();
    s.ItemTextEnd = info.ItemTextEnd();
    s.ItemTitleStart = info.ItemTitleStart();
    s.ItemTitleEnd = info.ItemTitleEnd();
    s.OutputIndex = info.OutputIndex();
    s.OutputType = info.OutputType();
    return s;
}

// Names the flags alone; OutputIndex and OutputType do not appear in the text.
QString TyaMachineState::Text() const
{
    QStringList set;
    const struct { bool on; const char *name; } flags[] = {
        {ContentStart, "Start"}, {ContentEnd, "End"}, {ItemStart, "ItemStart"}, {ItemEnd, "ItemEnd"},
        {ItemTextStart, "ItemTextStart"}, {ItemTextEnd, "ItemTextEnd"}, {ItemTitleStart, "ItemTitleStart"},
        {ItemTitleEnd, "ItemTitleEnd"},
    };
    for (const auto &f : flags)
        if (f.on)
            set << QLatin1String(f.name);
    return set.isEmpty() ? QStringLiteral("-") : set.join(QLatin1Char(' '));
}

QString TyaLineExplain::ComparisonText(TyaConditionLine::Comparison how, bool negate)
{
    switch (how) {
    case TyaConditionLine::EqualExactly:
        return negate ? QStringLiteral(" is not exactly ") : QStringLiteral(" is exactly ");
    case TyaConditionLine::StartsWith:
        return negate ? QStringLiteral(" does not start with ") : QStringLiteral(" starts with ");
    case TyaConditionLine::EndsWith:
        return negate ? QStringLiteral(" does not end with ") : QStringLiteral(" ends with ");
    case TyaConditionLine::Contains:
        return negate ? QStringLiteral(" does not contain ") : QStringLiteral(" contains ");
    // Shares its signs with the default case. The worded comparisons bring their own blanks, the
    // signs have none.
    case TyaConditionLine::EqualIgnoringCase:
    default:
        return negate ? QStringLiteral("\u2260") : QStringLiteral("=");
    }
}

QString TyaLineExplain::Text() const
{
    const QString mark = Result ? kHeld : kFailed;
    switch (LineKind) {
    case Compare: {
        QString t = Name + ComparisonText(Comparison, Negate) + shown(Expected) + mark;
        if (!Result)
            t += QStringLiteral(" (was: ") + shown(Actual) + QLatin1Char(')');
        return t;
    }
    case SubItem: {
        QString t = QLatin1Char('[') + Name + QLatin1Char(']') + mark;
        // Sub is empty when the named item was not evaluated, and then the mark stands alone.
        if (!Result && !Sub.empty())
            if (const TyaLineExplain *failed = Sub.front().FailedLine())
                t += QStringLiteral(" (") + failed->Text() + QLatin1Char(')');
        return t;
    }
    case NoName:
        return QStringLiteral("a line without a name") + mark;
    case Value:
        // Expected is the text as written in the rule and Actual what the look-up made of it, so
        // the addition appears whenever the two differ, whatever the result.
        return QStringLiteral("Value=") + shown(Expected) + mark +
               (Expected == Actual ? QString() : QStringLiteral(" (was: ") + shown(Actual) + QLatin1Char(')'));
    case Constant:
    default:
        return QStringLiteral("Value=") + Expected + mark;
    }
}

// The failed line points into Lines, so its distance from the start is the number of lines before
// it. An item that failed without any line counts 0.
int TyaItemExplain::HeldCount() const
{
    if (Result)
        return int(Lines.size());
    const TyaLineExplain *failed = FailedLine();
    return failed ? int(failed - Lines.data()) : 0;
}

const TyaLineExplain *TyaItemExplain::FailedLine() const
{
    // The line from which the result stayed false.
    if (Result)
        return nullptr;
    const TyaLineExplain *failed = nullptr;
    // Walks back over the unbroken run of false results at the end and keeps its earliest line.
    // With Running values false, true, false, false it gives index 2; the false at index 0 was
    // made good by a later Or line and does not count.
    for (auto it = Lines.rbegin(); it != Lines.rend() && !it->Running; ++it)
        failed = &*it;
    return failed;
}

QString TyaItemExplain::Text() const
{
    QString t = ItemName + QStringLiteral(": ");
    if (!Found)
        return t + QStringLiteral("not in the rule");
    QStringList lines;
    for (const TyaLineExplain &line : Lines)
        lines << line.Text();
    // An item whose lines are all Reserved records none, so its bare result is shown.
    if (lines.isEmpty())
        lines << (Result ? QStringLiteral("true") : QStringLiteral("false"));
    return t + lines.join(QStringLiteral(", "));
}
