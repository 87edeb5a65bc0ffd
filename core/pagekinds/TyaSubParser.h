#pragma once
// Paging steps (RuleType 2): one list URL becomes the URLs of all its pages.
// The page count is given by the rule (then the list page is not fetched)
// or read from the page: a total page count, or a total item count and a
// per-page count, each taken from the first token where its start item
// holds. One result item per page follows, its URL built from PageFmtStr
// (or by a value operation or text procedure); without a count the list URL
// itself is the one page.

#include "core/pagekinds/TyaCustomListParser.h"

#include <QString>

class TyaSubRuleMaster;

class TyaSubParser : public TyaCustomListParser
{
public:
    using TyaCustomListParser::TyaCustomListParser;

    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    void FetchAndParse() override;
    void Tokenise(const QString &html) override;
    void Reset() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
    void AfterContentStartHook(TyaRuleItemInfo *info) override;
    void PostProcessHook() override;

    TyaSubRuleMaster *SubRuleMaster() const;

    int TotalPage() const { return FTotalPage; }
    int TotalCount() const { return FTotalCount; }
    int PerPageCount() const { return FPerPageCount; }
    int Max() const { return FMax; }

protected:
    // Appends the page items (or the one item of the list URL itself).
    virtual void GeneratePages();
    // The URL of the page for a token.
    virtual QString PageUrl(const QString &token);
    void AddPageItem(const QString &token);
    void ReadPagingOptions();
    // Takes one count from the page (which: 0 TotalPage, 1 PerPageCount,
    // 2 TotalCount; its items X+"Start", X+"End", X+"Text").
    void CheckPageCount(int which, bool &start, bool &end, int &count, TyaRuleItemInfo *info);

    int FTotalPage = -1;
    int FTotalCount = -1;
    int FPerPageCount = -1;
    int FMax = -1;
    bool FPerPageCountStart = false;
    bool FPerPageCountEnd = false;
    bool FTotalCountStart = false;
    bool FTotalCountEnd = false;
    bool FTotalPageStart = false;
    bool FTotalPageEnd = false;
    QString FPageFmtStr;
    QString FPageFmtStrGetText;
    QString FPageFmtStrGetTextProc;
    QString FStartIndex;
    QString FPageFmtSign;
    QString FDeleteSign;
    QString FPageCalcStr;
    QString FTotalPageCalc;
    bool FPlusZero = false;
};
