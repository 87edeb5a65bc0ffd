/*
 * Runs a rule over a page on a worker thread and reports the rows, the misses and the places text
 * was taken from. Schedule and RunNow store the input and lead to Start, Schedule by way of a
 * timer; Start writes the rule to a temporary file and hands a copy of the input to Run. Each run
 * has its own cancel flag, shared by this object and the worker, which RecordsTrace polls at every
 * token. A run's result is emitted only while its flag is the current one.
 */
#include "Editor/TyaRecordsRunner.h"

#include "core/items/TyaHtmlItemList.h"
#include "core/items/TyaStringList.h"
#include "core/pagekinds/TyaHtmlListParser.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleTrace.h"
#include "rule-debug/yProbeParse.h"

#include <QElapsedTimer>

#include <exception>

namespace {

constexpr int kDelayMsecs = 350;
constexpr size_t kMaxRegions = 20000;

// Not a std::exception, so Run can tell a cancelled parse from a failed one: Ok becomes false but
// Error stays empty.
struct Cancelled {};

// The trace of the page, and the texts the item machine took; stops the
// parse at the next token once cancelled.
class RecordsTrace : public TyaRuleTrace
{
public:
    RecordsTrace(const std::atomic<bool> *cancel, std::vector<std::pair<qsizetype, qsizetype>> &regions)
        : FCancel(cancel), FRegions(regions)
    {
    }

protected:
    void TokenDone(TyaTokenExplain &&token) override
    {
        if (FCancel && FCancel->load())
            throw Cancelled();
        const bool taking = token.After.ItemTextStart || token.After.ItemTitleStart;
        const qsizetype length = token.Text.size();
        // Position is taken as the end of the token: a text of 20 characters at Position 120 gives
        // the region [100, 120). Once kMaxRegions is reached no more regions are kept, but the
        // parse and the trace go on.
        if (taking && length > 0 && !token.Text.trimmed().isEmpty() && FRegions.size() < kMaxRegions)
            FRegions.emplace_back(qMax<qsizetype>(token.Position - length, 0), token.Position);
        TyaRuleTrace::TokenDone(std::move(token));
    }

private:
    const std::atomic<bool> *FCancel;
    std::vector<std::pair<qsizetype, qsizetype>> &FRegions;
};

// Adds one record as a row, adding a column whenever a field name is new. A first record with A
// and B and a second with A and C give the columns A, B, C and a second row with an empty B.
// Earlier rows are not padded, so a row may be shorter than Columns and has to be read with
// value(). If a name repeats within a record, its last text stays.
void addFields(const TyaHtmlItemList &fields, TyaRecordsResult &result)
{
    QStringList row;
    for (int i = 0; i < fields.Count(); ++i) {
        const TyaHtmlItem *field = fields.Field(i);
        if (!field)
            continue;
        qsizetype column = result.Columns.indexOf(field->ItemName);
        if (column < 0) {
            result.Columns << field->ItemName;
            column = result.Columns.size() - 1;
        }
        while (row.size() <= column)
            row << QString();
        row[column] = field->Text;
    }
    result.Rows.push_back(row);
}

} // namespace

TyaRecordsRunner::TyaRecordsRunner(QObject *parent) : QObject(parent), FWorker(this)
{
    FDelay.setSingleShot(true);
    FDelay.setInterval(kDelayMsecs);
    connect(&FDelay, &QTimer::timeout, this, &TyaRecordsRunner::Start);
}

TyaRecordsRunner::~TyaRecordsRunner()
{
    if (FCancel)
        FCancel->store(true);
    FWorker.Stop();
}

void TyaRecordsRunner::Schedule(const TyaRecordsInput &input)
{
    FInput = input;
    // The run going on is of an older text: stop it now.
    if (FCancel)
        FCancel->store(true);
    // Restarts the timer if it is already running: with the default delay, edits at 0, 200 and 400
    // ms give one run, at 750 ms.
    FDelay.start();
}

void TyaRecordsRunner::RunNow(const TyaRecordsInput &input)
{
    FInput = input;
    FDelay.stop();
    Start();
}

void TyaRecordsRunner::Start()
{
    if (FCancel)
        FCancel->store(true);
    // A blank page is answered at once with Ok true and no rows; a rule that cannot be written
    // gives Ok false.
    if (FInput.Html.trimmed().isEmpty() || !FTempRule.Write(FInput.RuleText, FInput.RulePath)) {
        TyaRecordsResult empty;
        empty.Ok = FInput.Html.trimmed().isEmpty();
        Q_EMIT Finished(empty);
        return;
    }
    // A fresh flag for each run: setting the old one back to false would revive the run just
    // cancelled.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    FCancel = cancel;
    FBusy = true;
    Q_EMIT Started();
    // The worker gets copies, because Schedule may overwrite FInput while the run is still
    // reading.
    const TyaRecordsInput input = FInput;
    const QString ruleFile = FTempRule.File();
    // Start waits for the cancelled run, which stops at its next token.
    FWorker.Start([this, input, ruleFile, cancel](const TyaWorkerThread::Deliver &deliver) {
        TyaRecordsResult result = Run(input, ruleFile, cancel.get());
        if (cancel->load())
            return;
        // The flag is compared again inside the callback, since a newer Start may have replaced
        // FCancel after the run ended but before this is called.
        deliver([this, result, cancel] {
            if (cancel != FCancel)
                return;
            FBusy = false;
            Q_EMIT Finished(result);
        });
    });
}

TyaRecordsResult TyaRecordsRunner::Run(const TyaRecordsInput &input, const QString &ruleFile,
                                       const std::atomic<bool> *cancel)
{
    TyaRecordsResult result;
    QElapsedTimer timer;
    timer.start();
    try {
        // The page's address as a run's source item gives it.
        TyaStringItem source;
        // source is declared before the parser, which is given its address, so that it outlives
        // it.
        source.Text = input.Url;
        std::unique_ptr<TyaCustomResultParser> parser =
            yMakeProbeParser(input.Kind, ruleFile, input.Url.isEmpty() ? nullptr : &source);
        RecordsTrace trace(cancel, result.Regions);
        parser->SetEvalRecorder(&trace);
        parser->PrepareHook();
        parser->ParseString(input.Html, input.Url);
        // trace is declared after the parser and so is destroyed before it; the parser must not
        // keep a pointer to it.
        parser->SetEvalRecorder(nullptr);
        result.Misses = trace.Lines();
        result.MissToken = trace.ClosestToken();
        result.Fields = dynamic_cast<TyaHtmlParser *>(parser.get()) != nullptr;
        // The list parser is tested before TyaHtmlParser: one that is both has to give a row for
        // each record, not a single row.
        if (auto *list = dynamic_cast<TyaHtmlListParser *>(parser.get())) {
            for (int i = 0; i < list->RecordCount(); ++i)
                addFields(*list->Record(i), result);
        } else if (auto *item = dynamic_cast<TyaHtmlParser *>(parser.get())) {
            if (item->HtmlItems())
                addFields(*item->HtmlItems(), result);
        } else if (TyaStringList *results = yParserOutputList(*parser)) {
            result.Columns = {QStringLiteral("Text"), QStringLiteral("Title"), QStringLiteral("Second title"),
                              QStringLiteral("Output index")};
            for (int i = 0; i < results->Count(); ++i) {
                const TyaStringItem *r = (*results)[i];
                result.Rows.push_back({r->Text, r->Title, r->TitleEx, QString::number(r->SignIndex)});
            }
        }
    } catch (const Cancelled &) {
        result.Ok = false;
    } catch (const std::exception &e) {
        result.Ok = false;
        result.Error = QString::fromUtf8(e.what());
    } catch (...) {
        result.Ok = false;
        result.Error = QStringLiteral("Unknown error");
    }
    result.Msecs = timer.elapsed();
    return result;
}
