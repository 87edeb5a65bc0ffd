/*
 * Runs the rule-debugging library on a worker thread and reports its lines and its result as
 * signals. Start writes the temporary rule, resolves the library's entry point and hands the call
 * to FWorker. The library calls LineSink::Notify for each line, batches go to the window through
 * deliver, and Finish ends the run there. FBusy is set from Start to Finish, so a second run is
 * refused meanwhile.
 */
#include "Editor/TyaRuleTester.h"

#include "rule-debug/Parsprobe.h"
#include "shared/yAppPaths.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Lines of one run, handed to the window every few dozen milliseconds so
// the output grows while the run goes on.
struct LineSink {
    const TyaWorkerThread::Deliver *Deliver = nullptr;
    TyaRuleTester *Tester = nullptr;
    QStringList Batch;
    QElapsedTimer Timer;

    void Flush()
    {
        Timer.restart();
        if (Batch.isEmpty())
            return;
        // Swapping leaves Batch empty for the next lines. The lambda captures the tester and this
        // list, not the sink, which lives on the worker's stack.
        QStringList lines;
        lines.swap(Batch);
        TyaRuleTester *tester = Tester;
        (*Deliver)([tester, lines] { Q_EMIT tester->LinesReported(lines); });
    }

    static void Notify(void *context, const char16_t *line)
    {
        auto *sink = static_cast<LineSink *>(context);
        sink->Batch.append(QString::fromUtf16(line));
        // The time is looked at only when a line arrives; lines left after the last one wait for
        // the final Flush.
        if (sink->Timer.elapsed() >= 40)
            sink->Flush();
    }
};

} // namespace

TyaRuleTester::TyaRuleTester(QObject *parent) : QObject(parent), FWorker(this)
{
    FLibrary.setFileName(yLibraryFile(QStringLiteral("libparsprobe.so")));
}

TyaRuleTester::~TyaRuleTester()
{
    // The thread has to end while the temporary rule file and the tester it reports to still
    // exist.
    FWorker.Stop();
}

bool TyaRuleTester::Start(const TyaRuleTestInput &input)
{
    if (FBusy)
        return false;
    const bool written = FTempRule.Write(input.RuleText, input.RulePath);
    if (input.Html.trimmed().isEmpty() || !written)
        return false;
    if (!QFileInfo(FLibrary.fileName()).isFile() || (!FLibrary.isLoaded() && !FLibrary.load()))
        return false;
    auto debugParse = reinterpret_cast<ParsprobeDebugParseProc>(FLibrary.resolve("DebugParse"));
    if (!debugParse)
        return false;
    FBusy = true;
    const QString kind = input.Kind;
    const QString ruleFile = FTempRule.File();
    const QString html = input.Html;
    FWorker.Start([this, debugParse, kind, ruleFile, html](const TyaWorkerThread::Deliver &deliver) {
        LineSink sink;
        sink.Deliver = &deliver;
        sink.Tester = this;
        sink.Timer.start();
        // The pointers reach into the captured strings, which live as long as the work does.
        auto text = [](const QString &s) { return reinterpret_cast<const char16_t *>(s.utf16()); };
        const bool ok = debugParse(&LineSink::Notify, &sink, text(kind), text(ruleFile), text(html), -1);
        // Sends the remaining lines ahead of Finish, so that Finished comes last.
        sink.Flush();
        deliver([this, ok] { Finish(ok); });
    });
    return true;
}

void TyaRuleTester::Finish(bool ok)
{
    FBusy = false;
    Q_EMIT Finished(ok);
}
