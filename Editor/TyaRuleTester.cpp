#include "Editor/TyaRuleTester.h"

#include "rule-debug/Parsprobe.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"

#include <QDir>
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
        QStringList lines;
        lines.swap(Batch);
        TyaRuleTester *tester = Tester;
        (*Deliver)([tester, lines] { Q_EMIT tester->LinesReported(lines); });
    }

    static void Notify(void *context, const char16_t *line)
    {
        auto *sink = static_cast<LineSink *>(context);
        sink->Batch.append(QString::fromUtf16(line));
        if (sink->Timer.elapsed() >= 40)
            sink->Flush();
    }
};

} // namespace

TyaRuleTester::TyaRuleTester(QObject *parent) : QObject(parent), FWorker(this)
{
    FLibrary.setFileName(yAppDir() + QStringLiteral("libparsprobe.so"));
}

TyaRuleTester::~TyaRuleTester()
{
    FWorker.Stop();
}

QString TyaRuleTester::TempRuleText(const QString &ruleText, const QString &rulePath)
{
    if (rulePath.isEmpty())
        return ruleText;
    QString text = ruleText;
    text.replace(QStringLiteral("%CurrentDir%"), QFileInfo(rulePath).absolutePath(), Qt::CaseInsensitive);
    return text;
}

bool TyaRuleTester::WriteTempRule(const TyaRuleTestInput &input)
{
    if (!FTempDir || !FTempDir->isValid()) {
        // Made by the user's own private folder, readable by the user alone.
        FTempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ruleforge-XXXXXX"));
        if (!FTempDir->isValid()) {
            FTempRuleFile.clear();
            return false;
        }
    }
    FTempRuleFile = FTempDir->filePath(QStringLiteral("TempRule.ini"));
    return yWriteTextFile(FTempRuleFile, TempRuleText(input.RuleText, input.RulePath), TyaTextEncoding::Utf8);
}

bool TyaRuleTester::Start(const TyaRuleTestInput &input)
{
    if (FBusy)
        return false;
    const bool written = WriteTempRule(input);
    if (input.Html.trimmed().isEmpty() || !written)
        return false;
    if (!QFileInfo(FLibrary.fileName()).isFile() || (!FLibrary.isLoaded() && !FLibrary.load()))
        return false;
    auto debugParse = reinterpret_cast<ParsprobeDebugParseProc>(FLibrary.resolve("DebugParse"));
    if (!debugParse)
        return false;
    FBusy = true;
    const QString kind = input.Kind;
    const QString ruleFile = FTempRuleFile;
    const QString html = input.Html;
    FWorker.Start([this, debugParse, kind, ruleFile, html](const TyaWorkerThread::Deliver &deliver) {
        LineSink sink;
        sink.Deliver = &deliver;
        sink.Tester = this;
        sink.Timer.start();
        auto text = [](const QString &s) { return reinterpret_cast<const char16_t *>(s.utf16()); };
        const bool ok = debugParse(&LineSink::Notify, &sink, text(kind), text(ruleFile), text(html), -1);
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
