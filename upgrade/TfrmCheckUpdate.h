#pragma once
// The upgrade helper's window: downloads the upgrade archive with the
// download engine, checks it, waits for the main program to end, puts the
// new files in place, says so and starts the main program again.

#include "core/base/TyaWorkerThread.h"
#include "core/download/TyaDownloadController.h"
#include "upgrade/yCheckUtils.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QFrame;

namespace upmend {

class TyaUpgradeInstaller;

// What the window says instead of upgrading a copy the package manager owns.
QString yRefusalText();

class TfrmCheckUpdate : public QWidget
{
public:
    explicit TfrmCheckUpdate(QWidget *parent = nullptr);
    ~TfrmCheckUpdate() override;

    TyaUpgradeStatus Status() const { return FStatus; }
    bool Started() const { return FStarted; }
    bool Waiting() const { return FWaitTimer.isActive(); }
    TyaDownloadController &DownloadController() { return *FDownloadController; }
    // Called instead of the shell's "open" for the restart (tests).
    std::function<void(const QString &program)> OnRestart;

    QPlainTextEdit *MemInfos = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnClose = nullptr;
    QProgressBar *pbX = nullptr;
    QTimer TimerSys;

    // Start or stop, as btnStart does.
    void StartOrStop();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void ShowButton();
    void Log(const QString &line);
    void TimerTick();
    bool PrepareDownload();
    void Stop();
    void ProgressChange(TyaDownloadClient *client);
    void NoteTransfer(TyaDownloadClient *client);
    void AllFinished();
    void Verified(const QString &archive);
    void Unpacked();
    void WaitForMainProgram();
    void InstallFiles();
    void Installed();
    void Failed(const QString &reason);

    bool FStarted = false;
    bool FRefused = false;     // installed by the package manager: no upgrade here
    TyaUpgradeStatus FStatus = yusNone;
    QString FLanguage;
    QString FStartCaption;
    QString FStopCaption;
    std::unique_ptr<TyaDownloadController> FDownloadController;

    std::unique_ptr<TyaUpgradeInstaller> FInstaller;
    TyaWorkerThread FJob;
    QTimer FWaitTimer;
    bool FLeftHttps = false;   // a transfer of this run went elsewhere than HTTPS
    bool FStepOk = false;      // result of the worker's last step
    bool FStopRequested = false;  // Stop came while a worker step ran
};

} // namespace upmend
