/*
 * Opens the archive a rule file asks for and installs its writer as the page tap's recorder. Begin
 * withdraws the previous run's writer before it looks at the new settings, so each early return
 * leaves the run unrecorded and Path empty.
 */
#include "core/run/TyaRunRecording.h"

#include "core/base/yDebugLog.h"
#include "core/net/TyaPageTap.h"
#include "shared/TyaIniFile.h"

#include <QDir>

TyaRunRecording::~TyaRunRecording()
{
    Release();
}

void TyaRunRecording::Release()
{
    // The tap is cleared only while it still points at this object's writer; a recorder set by
    // other code stays.
    if (FInstalled && TyaPageTap::Recorder() == FWriter.get())
        TyaPageTap::SetRecorder(nullptr);
    FInstalled = false;
}

void TyaRunRecording::Begin(const QString &ruleFile, const QString &outputPath)
{
    // Must precede the move below, because Release compares the tap with FWriter.get(), which is
    // null after the move.
    Release();
    if (FWriter)
        FRetired.push_back(std::move(FWriter));
    if (TyaPageTap::Recorder() || TyaPageTap::Replay())
        return;
    const QString name = TyaIniFile::open(ruleFile)->readString(u"Options", u"WarcFile", QString()).trimmed();
    if (name.isEmpty())
        return;
    // The rule package names the file, so it stays in the output folder.
    const QString folder = QDir::cleanPath(QDir(outputPath).absolutePath());
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // cleanPath has resolved any "..", so for the folder /out the name "../out2/a.warc" becomes
    // /out2/a.warc. The slash added to the folder keeps that from matching as a prefix.
    if (QDir::isAbsolutePath(name) || !path.startsWith(folder + u'/')) {
        yDebugLog(QStringLiteral("The run is not recorded: WarcFile %1 lies outside the output folder").arg(name), 0, true);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto writer = std::make_unique<TyaWarcWriter>();
    QString error;
    if (!writer->Open(path, QStringLiteral("Trawlex " TRAWLEX_VERSION), error)) {
        yDebugLog(QStringLiteral("The run is not recorded: ") + error, 0, true);
        return;
    }
    FWriter = std::move(writer);
    TyaPageTap::SetRecorder(FWriter.get());
    FInstalled = true;
}

QString TyaRunRecording::Path() const
{
    return FInstalled ? FWriter->Path() : QString();
}
