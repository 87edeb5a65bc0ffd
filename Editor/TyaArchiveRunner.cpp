/*
 * Runs a rule over the text pages of an archive on a worker thread and returns its records, with
 * their difference from the saved rule's when there is one. Start writes the rule texts to
 * temporary files, the worker parses page after page through RecordsOf, and the delivered closure
 * clears FBusy and emits Finished. While FBusy is set a second run is refused, as it would
 * overwrite rule files the worker is still reading.
 */
#include "Editor/TyaArchiveRunner.h"

#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/net/yHttpHeaders.h"
#include "core/net/yPageDecode.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/text/yRecords.h"
#include "rule-debug/yProbeParse.h"

#include <exception>

TyaArchiveRunner::TyaArchiveRunner(QObject *parent) : QObject(parent), FWorker(this) {}

TyaArchiveRunner::~TyaArchiveRunner()
{
    // Stopped before the members go, because the worker's closure holds this and reads the
    // temporary rule files.
    FWorker.Stop();
}

QStringList TyaArchiveRunner::RecordsOf(const QString &kind, const QString &ruleFile, const QString &html,
                                        const QString &url)
{
    std::unique_ptr<TyaCustomResultParser> parser = yMakeProbeParser(kind, ruleFile);
    parser->PrepareHook();
    parser->ParseString(html, url);
    QStringList records;
    if (const TyaStringList *list = parser->ResultList())
        for (int i = 0; i < list->Count(); ++i) {
            const TyaStringItem *item = list->Items(i);
            // A record has four fields, or five when TitleEx is set, so readers should take the
            // URL from the end and not by index.
            QStringList fields{yQuoteField(item->Text), yQuoteField(item->Title), yQuoteField(item->Suppers)};
            if (!item->TitleEx.isEmpty())
                fields << yQuoteField(item->TitleEx);
            fields << url;
            records << fields.join(u',');
        }
    return records;
}

bool TyaArchiveRunner::Start(std::shared_ptr<const TyaPageArchive> archive, const TyaArchiveTestInput &input)
{
    if (FBusy || !archive || archive->Urls().isEmpty() || !FEdited.Write(input.RuleText, input.RulePath))
        return false;
    // Without a saved text, or when it cannot be written, the run goes ahead with an empty saved
    // path, which the worker takes as "do not compare".
    const bool compare = !input.SavedText.isEmpty() && FSaved.Write(input.SavedText, input.RulePath);
    FBusy = true;
    const QString kind = input.Kind;
    const QString edited = FEdited.File();
    const QString saved = compare ? FSaved.File() : QString();
    FWorker.Start([this, archive, kind, edited, saved](const TyaWorkerThread::Deliver &deliver) {
        TyaArchiveTestResult result;
        QStringList before;
        for (const QString &url : archive->Urls()) {
            const TyaArchivedPage *page = archive->Find(QStringLiteral("GET"), url);
            const QString type = page->Header(QStringLiteral("Content-Type"));
            // Pages the run could not have read: errors, and content that is not text.
            if (page->StatusCode >= 400 || !yIsTextContentType(yMediaType(type), true))
                continue;
            const QString html = yDecodePageBody(page->Body, type);
            // Counted before parsing, so a page that ends up in Failures is included.
            ++result.Pages;
            try {
                // If the edited rule throws, the saved one is skipped for this page.
                result.Records += RecordsOf(kind, edited, html, url);
                if (!saved.isEmpty())
                    before += RecordsOf(kind, saved, html, url);
            } catch (const std::exception &e) {
                result.Failures << url + QStringLiteral(": ") + QString::fromUtf8(e.what());
            } catch (...) {
                result.Failures << url + QStringLiteral(": Unknown error");
            }
        }
        if (!saved.isEmpty()) {
            result.Compared = true;
            result.Difference = yDiffRecords(QStringLiteral("records"), before, result.Records, TyaDiffKey::Url);
        }
        deliver([this, result] {
            FBusy = false;
            Q_EMIT Finished(result);
        });
    });
    return true;
}
