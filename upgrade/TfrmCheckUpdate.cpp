#include "upgrade/TfrmCheckUpdate.h"

#include "companions/yCompanionStart.h"
#include "companions/yCompanionText.h"
#include "companions/yWindowState.h"
#include "core/download/TyaDownloadClient.h"
#include "core/net/TyaTransferRequest.h"
#include "gui/yMessageBox.h"
#include "gui/yThemeIcon.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"
#include "upgrade/TyaUpgradeInstaller.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace upmend {

namespace {

const QString kStateSection = QStringLiteral("Upmend");

QString text(const char *key, const char *defaultText)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromLatin1(defaultText));
}

bool isHttps(const QString &url)
{
    return url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

QString yRefusalText()
{
    return yGetLanguageText(QStringLiteral("rsUpgradeByPackageManager"),
                            QStringLiteral("Trawlex was installed by the package manager, which owns its files: "
                                           "upgrade it there (for example: sudo apt-get install --only-upgrade trawlex)."));
}

TfrmCheckUpdate::TfrmCheckUpdate(QWidget *parent)
    : QWidget(parent)
    , FJob(this)
{
    FStarted = false;
    FStatus = yusNone;
    FLanguage = yLoadCompanionLanguage();
    BuildWindow();
    setWindowTitle(text("rsAutoUpgrade", "Auto upgrade"));
    FStartCaption = text("rsStartUpgrade", "Start upgrade");
    FStopCaption = text("rsStop", "Stop");
    ShowButton();
    btnClose->setText(text("rsClose", "Close"));
    btnClose->setAccessibleName(btnClose->text());
    MemInfos->setAccessibleName(text("rsUpgradeLog", "Upgrade log"));
    pbX->setAccessibleName(text("rsProgress", "Progress"));

    FDownloadController = std::make_unique<TyaDownloadController>();
    FDownloadController->OnAllFinished = [this](TyaDownloadController *) { AllFinished(); };
    FDownloadController->OnProgressChange = [this](TyaDownloadClient *client) { ProgressChange(client); };
    FDownloadController->OnTaskStateChanged = [this](TyaDownloadItem *item) {
        NoteTransfer(FDownloadController->Helper().FindClient(item));
    };

    // Files the package manager owns are upgraded by it, never over its head.
    if (yIsInstalledLayout()) {
        FRefused = true;
        Log(yRefusalText());
        btnStart->setEnabled(false);
        return;
    }

    // A replacement an earlier run left half-way is undone before anything else.
    const int recovered = TyaUpgradeInstaller::RecoverLeftovers(yAppDir());
    if (recovered > 0)
        Log(text("rsUpgradeRecovered", "An unfinished earlier upgrade was undone; the previous files are back."));

    TimerSys.setInterval(1000);
    connect(&TimerSys, &QTimer::timeout, this, &TfrmCheckUpdate::TimerTick);
    TimerSys.start();
    FWaitTimer.setInterval(500);
    connect(&FWaitTimer, &QTimer::timeout, this, &TfrmCheckUpdate::WaitForMainProgram);
}

TfrmCheckUpdate::~TfrmCheckUpdate()
{
    TimerSys.stop();
    FWaitTimer.stop();
    if (FStatus == yusDownloading)
        FDownloadController->Stop();
    // A replacement under way finishes (or restores) before the files go away.
    FJob.Stop();
    FDownloadController->OnAllFinished = nullptr;
    FDownloadController->OnProgressChange = nullptr;
    FDownloadController->OnTaskStateChanged = nullptr;
    FDownloadController.reset();
    FInstaller.reset();
}

void TfrmCheckUpdate::BuildWindow()
{
    setObjectName(QStringLiteral("frmCheckUpdate"));
    setWindowIcon(yThemeIcon(QStringLiteral("system-software-update"), QStringLiteral("trawlex")));
    MemInfos = new QPlainTextEdit(this);
    MemInfos->setObjectName(QStringLiteral("MemInfos"));
    MemInfos->setReadOnly(true);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    btnStart = new QPushButton(Panel1);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnClose = new QPushButton(Panel1);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(yThemeIcon(QStringLiteral("window-close"), QStringLiteral("exit")));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(btnStart);
    panelLayout->addWidget(btnClose);
    panelLayout->addStretch(1);
    Panel1->setMinimumWidth(122);
    pbX = new QProgressBar(this);
    pbX->setObjectName(QStringLiteral("pbX"));
    pbX->setRange(0, 100);
    pbX->setValue(0);

    auto *layout = new QGridLayout(this);
    layout->addWidget(MemInfos, 0, 0);
    layout->addWidget(Panel1, 0, 1);
    layout->addWidget(pbX, 1, 0, 1, 2);
    // Extra width goes to the log; the button column stays as narrow as its contents allow.
    layout->setColumnStretch(0, 1);

    setTabOrder(btnStart, btnClose);
    setTabOrder(btnClose, MemInfos);
    connect(btnStart, &QPushButton::clicked, this, &TfrmCheckUpdate::StartOrStop);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    resize(493, 343);
    // With no usable saved geometry the window is centred on the primary screen. On a free area of
    // 1920 x 1080 at 0,0 the centres are 959,539 and 246,171, which puts the window at 713,368.
    if (!restoreGeometry(yReadWindowState(kStateSection, QStringLiteral("Geometry")))) {
        resize(493, 343);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmCheckUpdate::ShowButton()
{
    btnStart->setText(FStatus == yusNone ? FStartCaption : FStopCaption);
    btnStart->setIcon(FStatus == yusNone ? yThemeIcon(QStringLiteral("system-software-update"), QStringLiteral("start"))
                                         : yThemeIcon(QStringLiteral("process-stop"), QStringLiteral("stop")));
    btnStart->setAccessibleName(QString(btnStart->text()).remove(QLatin1Char('&')));
    // Files being unpacked or replaced cannot be stopped half-way.
    btnStart->setEnabled(!FJob.Running() && !FRefused);
}

void TfrmCheckUpdate::Log(const QString &line)
{
    MemInfos->appendPlainText(line);
}

void TfrmCheckUpdate::TimerTick()
{
    // The automatic run happens once per window; later runs come from StartOrStop being called
    // directly.
    if (FStarted)
        return;
    FStarted = true;
    TimerSys.stop();
    StartOrStop();
}

void TfrmCheckUpdate::StartOrStop()
{
    if (FRefused)
        return;
    if (FStatus != yusNone) {
        Stop();
        return;
    }
    if (yUpdateUrl().trimmed().isEmpty()) {
        FStatus = yusNone;
        ShowButton();
        return;
    }
    if (PrepareDownload())
        FDownloadController->Start(ydmRestart);
}

// Returns true only when a task is queued and the caller may start the controller. On false after
// a folder failure, Failed has already logged the reason and reset the state.
bool TfrmCheckUpdate::PrepareDownload()
{
    if (FStatus == yusDownloading)
        return false;
    TyaDownloadController &controller = *FDownloadController;
    controller.Clear(true);
    FStatus = yusDownloading;
    ShowButton();
    Log(text("rsDownloadingFiles", "Downloading files...") + QLatin1Char(' ') + TyaTransferRequest::UrlForLog(yUpdateUrl()));
    pbX->setValue(0);
    // Reset here and nowhere else, so one transfer outside HTTPS marks the whole attempt, while a
    // new attempt starts afresh.
    FLeftHttps = false;
    // A fresh private work folder beside the installation for every try.
    FInstaller = std::make_unique<TyaUpgradeInstaller>(yAppDir());
    if (!FInstaller->IsValid()) {
        Failed(yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {yAppDir()}));
        return false;
    }
    TyaDownloadControllerInfo &info = controller.DownloadInfo();
    // The engine must write into this attempt's folder, because AllFinished rejects an archive
    // whose path does not begin with it.
    info.FOutputPath = FInstaller->DownloadDir();
    info.FDownloadThreadCount = 3;
    info.FOverwriteMode = true;
    info.FPerThreadCount = 6;
    info.FRetryCount = 3;
    info.FReadTimeOut = 6000;
    info.FSaveType = 0;
    info.FCheckFileType = false;
    controller.AddTask(yUpdateUrl(), yPackageFileName(yUpdateUrl()), ypsNone, QString(), QString(), false);
    return true;
}

void TfrmCheckUpdate::Stop()
{
    if (FJob.Running()) {
        // Unpacking ends at the next block; the files are not replaced then.
        if (FInstaller)
            FInstaller->Cancel();
        FStopRequested = true;
        return;
    }
    pbX->setValue(0);
    if (FStatus == yusDownloading)
        FDownloadController->Stop();
    FWaitTimer.stop();
    FStopRequested = false;
    const bool wasBusy = FStatus != yusNone;
    FStatus = yusNone;
    FInstaller.reset();
    ShowButton();
    if (wasBusy)
        Log(text("rsUpgradeStopped", "The upgrade was stopped; nothing was changed."));
}

// Called on state changes as well as on progress, so a short transfer that reports no progress can
// still be noticed. FindClient may yield no client, which is ignored.
void TfrmCheckUpdate::NoteTransfer(TyaDownloadClient *client)
{
    if (!client)
        return;
    const TyaDownloadInfo &info = client->DownloadInfo();
    if (!isHttps(info.FUrl))
        FLeftHttps = true;
}

void TfrmCheckUpdate::ProgressChange(TyaDownloadClient *client)
{
    NoteTransfer(client);
    if (FDownloadController->DownloadItemCount() == 0)
        return;
    // The item's position moves per stored chunk; the running client knows
    // the bytes received so far.
    double progress = FDownloadController->Item(0)->Progress();
    // A total of zero or less means the size is unknown, and the test also avoids dividing by
    // zero. With 0.25 stored and 600 of 1000 bytes received, the larger value 0.6 wins and the bar
    // shows 60.
    if (client && client->TotalBytes() > 0)
        progress = std::max(progress, double(client->DownloadedBytes()) / double(client->TotalBytes()));
    pbX->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 100)));
}

void TfrmCheckUpdate::AllFinished()
{
    pbX->setValue(0);
    if (FStatus != yusDownloading)
        return;
    const TyaDownloadItem *item = FDownloadController->DownloadItemCount() > 0 ? FDownloadController->Item(0) : nullptr;
    // Only a finished download goes on; a stopped or failed one is no upgrade.
    if (!item || item->State() != ypsFinished) {
        Failed(item ? item->FErrorMsg : QString());
        return;
    }
    QString archive = item->FFileName;
    if (QDir::isRelativePath(archive))
        archive = FInstaller->DownloadDir() + archive;
    if (!QFileInfo(archive).isFile() || !QFileInfo(archive).absoluteFilePath().startsWith(FInstaller->DownloadDir())) {
        Failed(yLanguageFormat(QStringLiteral("rsUpgradeNoArchive"), QStringLiteral("The downloaded archive %s is missing."),
                               {yPackageFileName(yUpdateUrl())}));
        return;
    }
    FStatus = yusExtracting;
    const bool secure = isHttps(yUpdateUrl()) && !FLeftHttps;
    const QString url = yUpdateUrl();
    TyaUpgradeInstaller *installer = FInstaller.get();
    // The checksum's verdict first; only an archive that passed is unpacked.
    FJob.Run([this, installer, archive, url, secure] {
        FStepOk = installer->Verify(archive, url, secure);
        if (!FStepOk)
            QFile::remove(archive);
    }, [this, archive] { Verified(archive); });
    ShowButton();
}

void TfrmCheckUpdate::Verified(const QString &archive)
{
    if (FStopRequested) {
        QFile::remove(archive);
        Stop();
        return;
    }
    if (!FStepOk) {
        Failed(FInstaller->Error());
        return;
    }
    Log(FInstaller->Verified());
    Log(text("rsExtractingFiles", "Extracting files..."));
    TyaUpgradeInstaller *installer = FInstaller.get();
    FJob.Run([this, installer, archive] {
        FStepOk = installer->Unpack(archive);
        QFile::remove(archive);
    }, [this] { Unpacked(); });
    ShowButton();
}

void TfrmCheckUpdate::Unpacked()
{
    if (FStopRequested) {
        Stop();
        return;
    }
    ShowButton();
    if (!FStepOk) {
        Failed(FInstaller->Error());
        return;
    }
    if (yIsProgramRunning(yMainProgramFile())) {
        Log(yLanguageFormat(QStringLiteral("rsUpgradeWaitMain"), QStringLiteral("Waiting for %s to end..."),
                            {QFileInfo(yMainProgramFile()).fileName()}));
        FWaitTimer.start();
        return;
    }
    InstallFiles();
}

void TfrmCheckUpdate::WaitForMainProgram()
{
    if (yIsProgramRunning(yMainProgramFile()))
        return;
    // Stopped before the installation starts, otherwise the next tick, 500 ms later, would start a
    // second one.
    FWaitTimer.stop();
    InstallFiles();
}

void TfrmCheckUpdate::InstallFiles()
{
    TyaUpgradeInstaller *installer = FInstaller.get();
    FJob.Run([this, installer] { FStepOk = installer->Install(); }, [this] { Installed(); });
    ShowButton();
}

void TfrmCheckUpdate::Installed()
{
    ShowButton();
    if (!FStepOk) {
        Failed(FInstaller->Error());
        return;
    }
    // The installer is released before the notice and the restart, so the finished attempt no
    // longer holds its work when the program starts.
    FInstaller.reset();
    FStatus = yusNone;
    ShowButton();
    Log(text("rsUpgradeDone", "Done."));
    yNotice(this, text("rsUpgradeDoneHint", "The upgrade has been completed successfully."), false, windowTitle());
    const QString program = yRestartProgram();
    // Without a second command line argument nothing is restarted, although yMainProgramFile still
    // named a program to wait for.
    if (!program.isEmpty() && QFileInfo(program).isFile()) {
        if (OnRestart)
            OnRestart(program);
        else
            QProcess::startDetached(program, {});
    }
    close();
}

// The common exit for errors; an empty reason logs just the general line. Callers pass
// FInstaller->Error(), a copy, so the text survives the reset of FInstaller below.
void TfrmCheckUpdate::Failed(const QString &reason)
{
    if (!reason.isEmpty())
        Log(reason);
    Log(text("rsUpgradeFailed", "Upgrade failed."));
    FWaitTimer.stop();
    FStatus = yusNone;
    FInstaller.reset();
    pbX->setValue(0);
    ShowButton();
}

void TfrmCheckUpdate::closeEvent(QCloseEvent *event)
{
    // Closing within the first second cancels the automatic start, and closing during the wait
    // cancels the installation. A job already running is not interrupted here; the destructor
    // waits for it.
    TimerSys.stop();
    FWaitTimer.stop();
    if (FStatus == yusDownloading) {
        FDownloadController->Stop();
        FStatus = yusNone;
    }
    yWriteWindowState(kStateSection, QStringLiteral("Geometry"), saveGeometry());
    event->accept();
}

} // namespace upmend
