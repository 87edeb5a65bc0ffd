#pragma once
// The rule-package downloader's window: fetches the vendor's package list
// once, shows the packages that can be installed or updated (or all),
// downloads the checked ones with the download engine into a private
// temporary folder and installs each finished archive into "Rules".

#include "core/base/TyaWorkerThread.h"
#include "core/download/TyaDownloadController.h"
#include "rule-packages/TyaRuleItems.h"

#include <QByteArray>
#include <QStringList>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace rulefetch {

class TyaCheckHeaderView;
class TyaPackageInstaller;
class TyaRuleItemModel;

enum TyaGetStatus { ygsNone, ygsDownloading };

class TfrmDownloadRules : public QWidget
{
public:
    explicit TfrmDownloadRules(const QString &listUrl, QWidget *parent = nullptr);
    ~TfrmDownloadRules() override;

    TyaGetStatus Status() const { return FStatus; }
    bool Started() const { return FStarted; }
    bool ListLoaded() const { return FListLoaded; }
    bool Installing() const { return FJob.Running() || !FInstallQueue.isEmpty(); }
    TyaRuleItems &RuleItems() { return FRuleItems; }
    TyaRuleItemModel *Model() const { return FModel; }
    TyaDownloadController &DownloadController() { return *FDownloadController; }
    QString TempFolder() const { return FTempDir.path(); }
    // Test hook: an install has just been handed to its worker.
    std::function<void(const QString &package)> OnInstallStarted;
    // The last run's failures, one "package: reason" line each.
    QStringList Failures() const { return FFailures; }

    QTreeView *vstRules = nullptr;
    TyaCheckHeaderView *hdrRules = nullptr;
    QCheckBox *chkDisplayAll = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnExit = nullptr;
    QProgressBar *pbX = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void ApplyCaptions();
    void ShowButton();
    void TimerTick();
    void ShowProgress();
    void LoadRuleList();
    void RuleListFetched();
    void ShowRules();
    void DownloadClick();
    void StartDownload();
    void StopDownload();
    void SetIdle();
    void TaskStateChanged(TyaDownloadItem *item);
    void AllFinished();
    void InstallNext();
    void InstallPrepared();
    void InstallDone();
    void FinishRunWhenIdle();
    void AddFailure(const QString &package, const QString &reason);

    QString FListUrl;
    bool FStarted = false;
    TyaGetStatus FStatus = ygsNone;
    QString FLanguage;
    QString FStartCaption;
    QString FStopCaption;
    TyaRuleItems FRuleItems;
    std::unique_ptr<TyaDownloadController> FDownloadController;
    TyaRuleItemModel *FModel = nullptr;
    QTimer FTimer;
    QTemporaryDir FTempDir;
    TyaWorkerThread FJob;

    // The list request, filled by the worker.
    QByteArray FListBody;
    QString FListError;
    bool FListLoaded = false;

    // Finished archives waiting for installation: (file, package name).
    QList<QPair<QString, QString>> FInstallQueue;
    std::unique_ptr<TyaPackageInstaller> FInstaller;
    bool FInstallOk = false;
    bool FAllFinished = false;
    int FInstalledCount = 0;
    // Packages of this run that were not installed, with the reason; shown
    // together once the run has ended.
    QStringList FFailures;
    QStringList FFailedPackages;
};

} // namespace rulefetch
