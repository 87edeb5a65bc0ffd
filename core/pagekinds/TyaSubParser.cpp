/*
 * Works out how many pages a list has and appends one result item for each. A TotalPage given by
 * the rule leads from FetchAndParse straight to GeneratePages. Otherwise the tokens pass through
 * AfterContentStartHook, which collects the counts, and PostProcessHook generates the pages at the
 * end. The counts begin at -1, meaning not known, which GeneratePages tells apart from a total of
 * 0. It reads the paging options first, because PageUrl builds each URL from those members.
 */
#include "core/pagekinds/TyaSubParser.h"

#include "core/items/TyaStringItem.h"
#include "core/pagekinds/TyaSubRuleMaster.h"
#include "core/output/TyaSubWriter.h"
#include "core/base/yDebugLog.h"
#include "core/text/yPaging.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"

namespace {

const QString kPageFmtStr = QStringLiteral("PageFmtStr");

// The rule items of one count on the page.
struct CountItems {
    QString name, start, end, text;
    explicit CountItems(const QString &count)
        : name(count), start(count + QStringLiteral("Start")), end(count + QStringLiteral("End")),
          text(count + QStringLiteral("Text"))
    {
    }
};

// The order of the table must match the numbers AfterContentStartHook passes, and which must be 0
// to 2.
const CountItems &countItems(int which)
{
    static const CountItems items[] = {CountItems(QStringLiteral("TotalPage")), CountItems(QStringLiteral("PerPageCount")),
                                       CountItems(QStringLiteral("TotalCount"))};
    return items[which];
}

// Surrogates are code points but not characters, so they are refused along with anything above the
// Unicode range.
bool isCharacterCode(qint64 code)
{
    return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

// The code must have passed isCharacterCode. Above 0xFFFF the string holds two UTF-16 units.
QString characterOf(qint64 code)
{
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

} // namespace

std::unique_ptr<TyaRuleMaster> TyaSubParser::CreateRuleMaster()
{
    return std::make_unique<TyaSubRuleMaster>(this);
}

TyaSubRuleMaster *TyaSubParser::SubRuleMaster() const
{
    return static_cast<TyaSubRuleMaster *>(RuleMaster());
}

void TyaSubParser::Reset()
{
    TyaCustomListParser::Reset();
    FPerPageCountStart = FPerPageCountEnd = false;
    FTotalCountStart = FTotalCountEnd = false;
    FTotalPageStart = FTotalPageEnd = false;
    FPageFmtStr.clear();
    FPageFmtStrGetText.clear();
    FPageFmtStrGetTextProc.clear();
    FStartIndex.clear();
    FPageFmtSign.clear();
    FDeleteSign.clear();
    FPageCalcStr.clear();
    FTotalPageCalc.clear();
}

void TyaSubParser::FetchAndParse()
{
    // A page count given by the rule makes reading the list page pointless.
    int total = 0;
    if (SubRuleMaster()->ReadRuleCount(QStringLiteral("TotalPage"), total)) {
        FTotalPage = total;
        GeneratePages();
        return;
    }
    TyaCustomListParser::FetchAndParse();
}

void TyaSubParser::Tokenise(const QString &html)
{
    int total = 0;
    // For HTML handed in directly, a count from the rule likewise makes the tokens unnecessary.
    // The pages are not generated here, as PostProcessHook does that.
    if (SubRuleMaster()->ReadRuleCount(QStringLiteral("TotalPage"), total)) {
        FTotalPage = total;
        return;
    }
    TyaCustomListParser::Tokenise(html);
}

void TyaSubParser::AfterContentStartHook(TyaRuleItemInfo *info)
{
    // Once all three counts are settled, the remaining tokens need no checks.
    if (FTotalPageEnd && FPerPageCountEnd && FTotalCountEnd)
        return;
    CheckPageCount(0, FTotalPageStart, FTotalPageEnd, FTotalPage, info);
    CheckPageCount(1, FPerPageCountStart, FPerPageCountEnd, FPerPageCount, info);
    CheckPageCount(2, FTotalCountStart, FTotalCountEnd, FTotalCount, info);
}

// The token that meets the start item also supplies the text, within the same call. The text is
// taken by the value operation of the Text item, passed through its text procedure and then read
// as a number.
void TyaSubParser::CheckPageCount(int which, bool &start, bool &end, int &count, TyaRuleItemInfo *info)
{
    const CountItems &items = countItems(which);
    const QString &name = items.name;
    TyaSubRuleMaster &rm = *SubRuleMaster();
    if (start && rm.CheckCountItem(items.end, info))
        end = true;
    if (end)
        return;
    if (rm.CheckCountItem(items.start, info))
        start = true;
    if (!start)
        return;
    const QString text = GetTextProcValue(GetTextValue(CurText(), items.text), items.text);
    bool found = false;
    bool capped = false;
    count = yReadPageCount(yTrimBlanks(text).toString(), &found, &capped);
    if (!found)
        yDebugLog(name + QStringLiteral(": no number in \"") + text + QStringLiteral("\", taken as 0"), 0);
    else if (capped)
        yDebugLog(name + QStringLiteral(": \"") + text + QStringLiteral("\" capped at ") + QString::number(count), 0);
    else
        yDebugLog(name + QStringLiteral(" Geted: ") + QString::number(count), -1);
    start = false;
    // Set even when no number was found, so later tokens cannot replace the count. A TotalPage
    // read as 0 is therefore final, and the total is not worked out from the other two counts.
    end = true;
}

void TyaSubParser::PostProcessHook()
{
    // The base class finishes first and so does not see the page items.
    TyaCustomListParser::PostProcessHook();
    GeneratePages();
}

void TyaSubParser::ReadPagingOptions()
{
    TyaSubRuleMaster &rm = *SubRuleMaster();
    FPageFmtStr = rm.ReadPagingValue(kPageFmtStr);
    FPageFmtStrGetText = rm.HandleGetStrValue(kPageFmtStr, QStringLiteral("GetText"), QString());
    FPageFmtStrGetTextProc = rm.HandleGetStrValue(kPageFmtStr, QStringLiteral("GetTextProc"), QString());
    FPageFmtSign = rm.ReadPagingValue(QStringLiteral("PageFmtSign"));
    FPageCalcStr = rm.ReadPagingValue(QStringLiteral("PageCalcStr"));
    FTotalPageCalc = rm.ReadPagingValue(QStringLiteral("TotalPageCalc"));
    FStartIndex = rm.ReadPagingValue(QStringLiteral("StartIndex"));
    FDeleteSign = rm.ReadPagingValue(QStringLiteral("DeleteSign"));
    FPlusZero = rm.ReadPlusZero();
}

void TyaSubParser::GeneratePages()
{
    TyaSubRuleMaster &rm = *SubRuleMaster();
    ReadPagingOptions();

    // Only a total that is still unknown is calculated. Counts found on the page come before those
    // of the rule, which is asked only where the page gave nothing above 0.
    if (FTotalPage == -1) {
        if (FPerPageCount <= 0)
            rm.ReadRuleCount(QStringLiteral("PerPageCount"), FPerPageCount);
        if (FTotalCount <= 0)
            rm.ReadRuleCount(QStringLiteral("TotalCount"), FTotalCount);
        // Rounds up so that a partly filled last page counts: 95 items at 10 per page give (95 +
        // 9) / 10 = 10 pages.
        if (FPerPageCount > 0 && FTotalCount > 0)
            FTotalPage = (FTotalCount + FPerPageCount - 1) / FPerPageCount;
        else
            FTotalPage = 0;
    }
    const qint64 calculated = yApplyPageCalc(FTotalPage, FTotalPageCalc);
    if (calculated > kMaxPageCount)
        yDebugLog(QStringLiteral("Page count ") + QString::number(calculated) + QStringLiteral(" capped at ")
                      + QString::number(kMaxPageCount),
                  0);
    // The calculation yields 64 bits, so the result is bounded before it is narrowed to int.
    FTotalPage = int(qBound(qint64(INT32_MIN), calculated, qint64(kMaxPageCount)));
    rm.ReadRuleCount(QStringLiteral("Max"), FMax);
    // Max can only lower the total: 12 pages with Max 5 become 5, while 0 or a negative Max sets
    // no limit.
    if (FMax > 0 && FMax < FTotalPage)
        FTotalPage = FMax;

    if (FTotalPage <= 0) {
        AddPageItem(QString());
        return;
    }

    int number = 0;
    // StartIndex may be a number or a character, and counting starts at 1 when it is empty. For
    // three pages, "0" gives 0, 1, 2 and "a" gives a, b, c.
    const bool numbers = yTryReadRuleInt(FStartIndex, number);
    const bool letters = !numbers && !FStartIndex.isEmpty();
    qint64 start = numbers ? number : 1;
    // Only the first character counts. Converting to UCS-4 keeps a surrogate pair together as one
    // code.
    if (letters)
        start = QStringView(FStartIndex).toUcs4().value(0);
    // Counted in 64 bits, so a large StartIndex plus the page count does not overflow.
    const qint64 last = start + FTotalPage - 1;
    for (qint64 i = start; i <= last; ++i) {
        if (letters) {
            if (!isCharacterCode(i)) {
                yDebugLog(QStringLiteral("StartIndex \"") + FStartIndex + QStringLiteral("\": no character after page ")
                              + QString::number(i - start),
                          0);
                // Page items added so far stay in the list.
                return;
            }
            AddPageItem(characterOf(i));
            continue;
        }
        // PageCalcStr changes the number put into the URL, not how many pages there are. With
        // PlusZero, 7 becomes "07" and 12 stays as it is.
        const qint64 value = yApplyPageCalc(i, FPageCalcStr);
        QString token = QString::number(value);
        if (FPlusZero && value < 10)
            token.prepend(u'0');
        AddPageItem(token);
    }
}

void TyaSubParser::AddPageItem(const QString &token)
{
    TyaStringItem *item = AddResultItem();
    item->Title = FParent;
    // An empty token or exactly "0" stands for the list URL itself; "00", as PlusZero makes it,
    // goes through PageUrl.
    item->Text = !token.isEmpty() && token != QLatin1String("0") ? PageUrl(token) : FParentUrl;
}

// The first way the rule fills in decides: text procedure, then value operation, then PageFmtStr.
// An unknown text procedure is logged and gives the list URL without trying the other two.
QString TyaSubParser::PageUrl(const QString &token)
{
    if (!yIsBlank(FPageFmtStrGetTextProc)) {
        const QString name = yTrimBlanks(FPageFmtStrGetTextProc).toString();
        QString url;
        if (RunTextProc(name, FParentUrl, token, url))
            return url;
        yDebugLog(QStringLiteral("PageFmtStr: no text procedure \"") + name + QStringLiteral("\""), 0);
        return FParentUrl;
    }
    if (!yIsBlank(FPageFmtStrGetText))
        return GetTextValue(FPageFmtStrGetText, kPageFmtStr);
    if (yIsBlank(FPageFmtStr))
        return FParentUrl;
    return yFormatPageUrl(FPageFmtStr, FPageFmtSign, token, FParentUrl, FDeleteSign);
}

std::unique_ptr<TyaCustomWriter> TyaSubParser::CreateWriter()
{
    return std::make_unique<TyaSubWriter>(WriterSource());
}
