/*
 * Fetches a list of rule packages, shows it in a grid, downloads the checked ones into a temporary
 * folder and installs them one after another. The first timer tick loads the list. A click on the
 * button starts the download controller, whose notifications put each finished archive in a queue,
 * and each archive is then prepared, confirmed if needed and installed. The list fetch and the
 * installs share one background job, so they never overlap. A run ends only when the downloads
 * have all ended and no install is left, whichever comes last. The idle or downloading status
 * decides what the button does and whether notifications count.
 */
#include "rule-packages/TfrmDownloadRules.h"

#include "companions/yCompanionText.h"
#include "companions/yWindowState.h"
#include "companions/yCompanionStart.h"
#include "core/base/TyaPersistentState.h"
#include "core/base/yHttpSettings.h"
#include "core/net/TyaHttpClient.h"
#include "core/net/TyaHttpError.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "gui/yThemeIcon.h"
#include "rule-packages/TyaCheckHeaderView.h"
#include "rule-packages/TyaPackageInstaller.h"
#include "rule-packages/models/TyaRuleItemModel.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace rulefetch {

namespace {

// BuildWindow reads the saved layout from this section and closeEvent writes it there, so both
// must use the same name and keys.
const QString kStateSection = QStringLiteral("Rulefetch");

// Both literals are read as Latin-1, so other characters in them would come out garbled.
QString caption(const char *key, const char *text)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromLatin1(text));
}

} // namespace

// The X's of the folder template are replaced by random characters, so each window downloads into
// a folder of its own. Leftovers are recovered before the timer starts, and so before this window
// loads its list or installs anything.
TfrmDownloadRules::TfrmDownloadRules(const QString &listUrl, QWidget *parent)
    : QWidget(parent)
    , FListUrl(listUrl.trimmed())
    , FTempDir(QDir::tempPath() + QStringLiteral("/rulefetch-XXXXXX"))
    , FJob(this)
{
    FStarted = false;
    FStatus = ygsNone;
    // The language is loaded before ApplyCaptions looks up its texts.
    FLanguage = yLoadCompanionLanguage();
    FDownloadController = std::make_unique<TyaDownloadController>();
    FDownloadController->OnAllFinished = [this](TyaDownloadController *) { AllFinished(); };
    FDownloadController->OnTaskStateChanged = [this](TyaDownloadItem *item) { TaskStateChanged(item); };
    BuildWindow();
    ApplyCaptions();
    TyaPackageInstaller::RecoverLeftovers();
    // The first tick loads the list once the event loop runs; later ticks only keep the progress
    // bar current.
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TfrmDownloadRules::TimerTick);
    FTimer.start();
}

TfrmDownloadRules::~TfrmDownloadRules()
{
    // The view outlives the list it shows while QWidget tears down.
    vstRules->setModel(nullptr);
    FTimer.stop();
    if (FStatus == ygsDownloading)
        FDownloadController->Stop();
    // The job's functions write to members through this, so the job is stopped while those members
    // still exist.
    FJob.Stop();
    // Both callbacks hold this as a bare pointer; once cleared, the controller can no longer call
    // into a window that is being destroyed.
    FDownloadController->OnAllFinished = nullptr;
    FDownloadController->OnTaskStateChanged = nullptr;
}

// Runs before ApplyCaptions, which sets texts on the widgets made here.
void TfrmDownloadRules::BuildWindow()
{
    setObjectName(QStringLiteral("frmDownloadRules"));
    setWindowIcon(yThemeIcon(QStringLiteral("system-software-install"), QStringLiteral("rules")));
    // The model gets only a pointer to the list, which stays a member of the window. Whoever
    // changes the list calls ShowItems afterwards so that the rows match it again.
    FModel = new TyaRuleItemModel(&FRuleItems, this);

    vstRules = new QTreeView(this);
    vstRules->setObjectName(QStringLiteral("vstRules"));
    hdrRules = new TyaCheckHeaderView(vstRules);
    vstRules->setHeader(hdrRules);
    vstRules->setModel(FModel);
    vstRules->setRootIsDecorated(false);
    vstRules->setUniformRowHeights(true);
    vstRules->setAllColumnsShowFocus(true);
    vstRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    hdrRules->setStretchLastSection(true);
    // A header has no sections until the model is set, and resizing a missing one does nothing, so
    // the widths come after setModel.
    hdrRules->resizeSection(TyaRuleItemModel::ColCheck, 32);
    hdrRules->resizeSection(TyaRuleItemModel::ColNo, 44);
    hdrRules->resizeSection(TyaRuleItemModel::ColName, 140);
    hdrRules->resizeSection(TyaRuleItemModel::ColTitle, 200);
    hdrRules->OnCheckClicked = [this](bool checked) { FModel->SetAllChecked(checked); };

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setWordWrap(true);

    pbX = new QProgressBar(this);
    pbX->setObjectName(QStringLiteral("pbX"));
    pbX->setRange(0, 100);
    pbX->setValue(0);
    pbX->setTextVisible(false);
    chkDisplayAll = new QCheckBox(this);
    chkDisplayAll->setObjectName(QStringLiteral("chkDisplayAll"));
    btnDownload = new QPushButton(this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setDefault(true);
    btnExit = new QPushButton(this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setIcon(yThemeIcon(QStringLiteral("application-exit"), QStringLiteral("exit")));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pbX, 1);
    bottom->addWidget(chkDisplayAll);
    bottom->addWidget(btnDownload);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vstRules, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(bottom);

    setTabOrder(vstRules, chkDisplayAll);
    setTabOrder(chkDisplayAll, btnDownload);
    setTabOrder(btnDownload, btnExit);

    connect(chkDisplayAll, &QCheckBox::toggled, this, [this] { ShowRules(); });
    connect(btnDownload, &QPushButton::clicked, this, &TfrmDownloadRules::DownloadClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);

    resize(680, 420);
    // restoreGeometry answers false for empty or unusable data, as on the first start; the default
    // size is used then.
    if (!restoreGeometry(yReadWindowState(kStateSection, QStringLiteral("Geometry"))))
        resize(680, 420);
    // Comes last, so that saved columns replace the widths set above; with nothing saved those
    // widths stay.
    hdrRules->restoreState(yReadWindowState(kStateSection, QStringLiteral("Columns")));
}

void TfrmDownloadRules::ApplyCaptions()
{
    // The main program's menu item carries an accelerator; a title does not.
    setWindowTitle(yPlainCaption(caption("rsDownloadRules", "Download Rules")));
    // Kept as members because ShowButton swaps them whenever the status changes; both must be set
    // before it is called below.
    FStartCaption = caption("rsStartDownload", "Download");
    FStopCaption = caption("rsStop", "Stop");
    ShowButton();
    btnExit->setText(caption("rsExit", "Exit"));
    chkDisplayAll->setText(caption("rsDisplayAllRules", "Display All"));
    vstRules->setAccessibleName(windowTitle());
    hdrRules->setAccessibleName(windowTitle());
    chkDisplayAll->setAccessibleName(chkDisplayAll->text());
    btnExit->setAccessibleName(yPlainCaption(btnExit->text()));
    pbX->setAccessibleName(caption("rsProgress", "Progress"));
    lblStatus->setAccessibleName(caption("rsStatus", "Status"));
}

// To be called after FStatus changes. DownloadClick decides by the same status, so the caption
// keeps naming what a click will do.
void TfrmDownloadRules::ShowButton()
{
    const bool idle = FStatus == ygsNone;
    btnDownload->setText(idle ? FStartCaption : FStopCaption);
    btnDownload->setAccessibleName(yPlainCaption(btnDownload->text()));
    btnDownload->setIcon(idle ? yThemeIcon(QStringLiteral("go-down"), QStringLiteral("download"))
                              : yThemeIcon(QStringLiteral("process-stop"), QStringLiteral("stop")));
}

void TfrmDownloadRules::TimerTick()
{
    if (!FStarted) {
        // Set before loading, so the list is asked for once only, even when the fetch fails or
        // there is no address.
        FStarted = true;
        LoadRuleList();
    }
    ShowProgress();
}

void TfrmDownloadRules::ShowProgress()
{
    if (FStatus == ygsDownloading) {
        // Counted from the items: the controller's own count moves only
        // after the state-change notification.
        const int count = FDownloadController->DownloadItemCount();
        int ended = 0;
        for (int i = 0; i < count; ++i)
            ended += yIsEndState(FDownloadController->Item(i)->State()) ? 1 : 0;
        // With 2 of 3 items ended, 200.0 / 3 is 66.67 and the bar shows 67. Without items the
        // division is skipped and it shows 0.
        pbX->setValue(count > 0 ? int(std::lround(ended * 100.0 / count)) : 0);
    } else {
        pbX->setValue(0);
    }
}

void TfrmDownloadRules::LoadRuleList()
{
    if (FListUrl.isEmpty())
        return;
    lblStatus->setText(caption("rsLoadingRuleList", "Loading the package list..."));
    // The address and the certificate path are copied into the work function, which then needs no
    // window member but the two results.
    const QString url = FListUrl;
    QString caFile = yGetCAFile();
    // A relative path counts from the configuration folder; the two are joined as they stand, with
    // no separator added.
    if (!caFile.isEmpty() && QDir::isRelativePath(caFile))
        caFile = yConfigDir() + caFile;
    // The work function fills FListBody or FListError, and RuleListFetched reads them only after
    // it has ended, so they need no lock.
    FJob.Run(
        [this, url, caFile] {
            TyaHttpClient http;
            http.setConnectTimeout(6000);
            http.setReadTimeout(6000);
            http.setUserAgent(QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"));
            http.clearProxy();
            http.setCAFile(caFile);
            try {
                // Trimmed because an XML declaration must stand at the very start of the document;
                // a blank line sent before it would be a syntax error.
                FListBody = http.get(url).Body.trimmed();
            } catch (const TyaHttpError &error) {
                // Errors are turned into text here because a non-empty FListError is how
                // RuleListFetched learns that the fetch failed.
                FListError = error.Message();
            } catch (const std::exception &error) {
                FListError = QString::fromLocal8Bit(error.what());
            }
        },
        [this] { RuleListFetched(); });
}

void TfrmDownloadRules::RuleListFetched()
{
    // Set after a failure too; ShowRules also looks at FListError before it writes the package
    // count.
    FListLoaded = true;
    lblStatus->clear();
    FRuleItems.Clear();
    if (!FListError.isEmpty()) {
        FModel->ShowItems(false);
        lblStatus->setText(FListError);
        yNotice(this, FListError, true, windowTitle());
        return;
    }
    // An empty answer means the list was read. An error text is also kept in FListError, so
    // toggling the check box later does not replace the message with a count.
    const QString error = FRuleItems.LoadFromXml(FListBody);
    if (!error.isEmpty()) {
        // The grid stays empty, but not without a word.
        FListError = error;
        FModel->ShowItems(false);
        lblStatus->setText(error);
        yNotice(this, error, true, windowTitle());
        return;
    }
    // Without the blocker, clearing a checked box would emit toggled and the rows would be built
    // twice.
    const QSignalBlocker blocker(chkDisplayAll);
    chkDisplayAll->setChecked(false);
    ShowRules();
}

void TfrmDownloadRules::ShowRules()
{
    FModel->ShowItems(chkDisplayAll->isChecked());
    // The header's box follows the rows just shown; a click on it goes the other way, through
    // OnCheckClicked.
    hdrRules->SetChecked(FModel->AllChecked());
    int updated = 0;
    for (int i = 0; i < FRuleItems.Count(); ++i)
        updated += FRuleItems.Item(i)->FUpdated ? 1 : 0;
    // Written only when idle with a good list, so that it does not overwrite an error or the
    // progress of a run. Both numbers cover the whole list, not just the visible rows: 12 packages
    // with 3 updated stay 12 and 3 with either setting of the check box.
    if (FListLoaded && FListError.isEmpty() && FStatus == ygsNone && !Installing())
        lblStatus->setText(yLanguageFormat(QStringLiteral("rsRulePackagesCount"),
                                           QStringLiteral("%d packages offered, %d of them new or updated."),
                                           {QString::number(FRuleItems.Count()), QString::number(updated)}));
}

void TfrmDownloadRules::DownloadClick()
{
    if (FStatus == ygsNone)
        StartDownload();
    else
        StopDownload();
}

void TfrmDownloadRules::StartDownload()
{
    TyaDownloadController &controller = *FDownloadController;
    // Drops the tasks of the previous run, because FinishRunWhenIdle counts and reports every task
    // the controller holds.
    controller.Clear(true);
    int added = 0;
    // Goes by the rows of the grid, so a package that is not shown is not downloaded. Rows without
    // an address are passed over.
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const TyaRuleItem *item = FModel->ItemOfRow(row);
        const QString url = item->FURL.trimmed();
        if (!FModel->IsChecked(row) || url.isEmpty())
            continue;
        if (controller.AddTask(url, item->FFileName, ypsPending, QString(), item->FName, false))
            ++added;
    }
    // With nothing to download the window stays idle, and the status line keeps its text.
    if (added == 0)
        return;
    // Must come before Start: TaskStateChanged and AllFinished ignore finished downloads unless
    // this status is set.
    FStatus = ygsDownloading;
    ShowButton();
    chkDisplayAll->setEnabled(false);
    lblStatus->clear();
    TyaDownloadControllerInfo &info = controller.DownloadInfo();
    info.FOutputPath = yDirWithSlash(FTempDir.path());
    info.FDownloadThreadCount = 6;
    info.FPerThreadCount = 1;
    info.FRetryCount = 3;
    info.FReadTimeOut = 6000;
    info.FOverwriteMode = true;
    // Each archive in a folder named after its package: two packages whose
    // addresses end in the same file name must not share one file.
    info.FSaveType = 0;
    info.FCheckFileType = false;
    // The counters and failure lists belong to one run and are reset before its first notification
    // can arrive.
    FAllFinished = false;
    FInstalledCount = 0;
    FFailures.clear();
    FFailedPackages.clear();
    pbX->setTextVisible(true);
    controller.Start(ydmSingle);
}

// Returns to idle at once, though an install may still be ending. Its installer is only cancelled,
// not freed, because the worker still uses it; InstallDone frees it later. With FAllFinished
// cleared, no run summary follows.
void TfrmDownloadRules::StopDownload()
{
    FDownloadController->Stop();
    // Emptied after the controller has stopped, so an archive queued up to that moment is dropped
    // as well.
    FInstallQueue.clear();
    FAllFinished = false;
    // An install under way ends without changing "Rules".
    const bool installing = FInstaller != nullptr;
    if (FInstaller)
        FInstaller->Cancel();
    SetIdle();
    lblStatus->setText(installing ? caption("rsRulesStopping", "Stopping...")
                                  : caption("rsRulesStopped", "Stopped; nothing more was installed."));
}

// FStatus changes first because ShowButton reads it. The install queue and FAllFinished are left
// to the callers.
void TfrmDownloadRules::SetIdle()
{
    FStatus = ygsNone;
    ShowButton();
    chkDisplayAll->setEnabled(true);
    pbX->setValue(0);
    pbX->setTextVisible(false);
}

void TfrmDownloadRules::TaskStateChanged(TyaDownloadItem *item)
{
    // Between ticks too: the bar should not lag behind the status line.
    ShowProgress();
    // After a stop or a close the status is no longer downloading, so a late finished download is
    // not installed.
    if (!item || item->State() != ypsFinished || FStatus != ygsDownloading)
        return;
    QString file = item->FFileName;
    // A relative name is taken to lie in the run's folder. The prefix test below includes the
    // closing slash, so a neighbouring folder whose name merely begins the same does not match.
    if (QDir::isRelativePath(file))
        file = yDirWithSlash(FTempDir.path()) + file;
    // Only archives this run downloaded into its own folder.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).absoluteFilePath().startsWith(yDirWithSlash(FTempDir.path())))
        return;
    // FSaveTo serves as the package name from here on, for the installer and for the messages.
    FInstallQueue.append({file, item->FSaveTo});
    InstallNext();
}

// Starts the next queued archive, or does nothing while one is in hand. Each path that ends an
// install calls this again; without that call the rest of the queue would wait until another
// download finishes.
void TfrmDownloadRules::InstallNext()
{
    // FInstaller is tested besides the job because it stays set while InstallPrepared asks its
    // question, when no work is running but downloads can still finish.
    if (FJob.Running() || FInstaller || FInstallQueue.isEmpty())
        return;
    const auto [file, package] = FInstallQueue.takeFirst();
    lblStatus->setText(yLanguageFormat(QStringLiteral("rsInstallingRules"), QStringLiteral("Installing \"%s\"..."), {package}));
    FInstaller = std::make_unique<TyaPackageInstaller>(file, package);
    TyaPackageInstaller *installer = FInstaller.get();
    // The worker gets a plain pointer, so FInstaller must stay in place until InstallPrepared has
    // been called.
    FJob.Run([this, installer] { FInstallOk = installer->Prepare(); }, [this] { InstallPrepared(); });
    if (OnInstallStarted)
        OnInstallStarted(package);
}

void TfrmDownloadRules::InstallPrepared()
{
    TyaPackageInstaller *installer = FInstaller.get();
    if (!FInstallOk || installer->Cancelled()) {
        // FInstallOk may still be true from Prepare. Left so after a cancel, InstallDone would
        // report and count the package as already in place.
        FInstallOk = false;
        InstallDone();
        return;
    }
    const QStringList others = installer->OtherPackages();
    if (!others.isEmpty()) {
        const QString question = yLanguageFormat(
            QStringLiteral("rsConfirmOtherRules"),
            QStringLiteral("The package \"%s\" also changes the installed packages: %s. Replace their files?"),
            {installer->PackageName(), others.join(QStringLiteral(", "))});
        // A refusal is the user's choice, so AddFailure is not called: the summary counts the
        // package as not installed, but the failure box does not list it.
        if (!yConfirm(this, question, true)) {
            lblStatus->setText(yLanguageFormat(QStringLiteral("rsRulesNotInstalled"),
                                               QStringLiteral("\"%s\" was not installed."), {installer->PackageName()}));
            // Freed before InstallNext, which returns at once while an installer is set.
            // FinishRunWhenIdle then acts only if no other install has begun.
            FInstaller.reset();
            InstallNext();
            FinishRunWhenIdle();
            return;
        }
    }
    // FInstallOk is used again, now for the result of the install itself.
    FJob.Run([this, installer] { FInstallOk = installer->Install(); }, [this] { InstallDone(); });
}

void TfrmDownloadRules::InstallDone()
{
    // Moved out so that InstallNext finds the place free, while the name and error text remain at
    // hand for the messages.
    std::unique_ptr<TyaPackageInstaller> installer = std::move(FInstaller);
    if (installer->Cancelled()) {
        // Stop was pressed: whatever the worker got to, nothing is reported as installed.
        lblStatus->setText(FInstallOk ? yLanguageFormat(QStringLiteral("rsRulesInstalledBeforeStop"),
                                                        QStringLiteral("Stopped; \"%s\" was already in place."),
                                                        {installer->PackageName()})
                                      : caption("rsRulesStopped", "Stopped; nothing more was installed."));
        if (FInstallOk)
            ++FInstalledCount;
    } else if (FInstallOk) {
        ++FInstalledCount;
        lblStatus->setText(yLanguageFormat(QStringLiteral("rsRulesInstalled"), QStringLiteral("\"%s\" installed."),
                                           {installer->PackageName()}));
    } else {
        lblStatus->setText(yLanguageFormat(QStringLiteral("rsRulesNotInstalled"), QStringLiteral("\"%s\" was not installed."),
                                           {installer->PackageName()})
                           + QLatin1Char('\n') + installer->Error());
        AddFailure(installer->PackageName(), installer->Error());
    }
    installer.reset();
    InstallNext();
    if (FStatus == ygsNone && !Installing()) {
        // Stopped while this one was being installed.
        FRuleItems.UpdateStates();
        // ShowRules is not used here: with the window idle, it would replace the message about the
        // stopped install with the package count.
        FModel->ShowItems(chkDisplayAll->isChecked());
        hdrRules->SetChecked(FModel->AllChecked());
    }
    FinishRunWhenIdle();
}

void TfrmDownloadRules::AllFinished()
{
    // After Stop the run is over already.
    if (FStatus != ygsDownloading)
        return;
    // Only the downloads are over; archives may still be waiting or installing, and then the last
    // InstallDone ends the run.
    FAllFinished = true;
    FinishRunWhenIdle();
}

// Called from every place where a run may end, and goes on only when the downloads are over and no
// installer is left.
void TfrmDownloadRules::FinishRunWhenIdle()
{
    if (!FAllFinished || Installing() || FInstaller)
        return;
    // Cleared first, so a further call, such as one made while the failure box is open, does not
    // report the run twice.
    FAllFinished = false;
    // Must precede ShowRules, which writes the package count only when the status is idle; the
    // summary below is put in front of that text.
    SetIdle();
    // Downloads that never became an archive (a 404, a refused connection).
    TyaDownloadController &controller = *FDownloadController;
    for (int i = 0; i < controller.DownloadItemCount(); ++i) {
        const TyaDownloadItem *item = controller.Item(i);
        if (item->State() == ypsFinished)
            continue;
        // Only the part of the message before the first # is shown: "timeout#12" would give
        // "timeout".
        const QString reason = item->FErrorMsg.isEmpty()
                                   ? caption("rsRulesDownloadFailed", "The archive could not be downloaded.")
                                   : yLanguageFormat(QStringLiteral("rsRulesDownloadFailedWhy"),
                                                     QStringLiteral("The archive could not be downloaded: %s"),
                                                     {item->FErrorMsg.section(QLatin1Char('#'), 0, 0)});
        AddFailure(item->FSaveTo, reason);
    }
    FRuleItems.UpdateStates();
    ShowRules();
    // What this run did, before what is on offer now.
    const int tasks = controller.DownloadItemCount();
    // Every task that was not installed counts, whatever the reason: 5 tasks with 3 installed give
    // "3 installed, 2 not installed.", followed by the count of packages on offer.
    lblStatus->setText(yLanguageFormat(QStringLiteral("rsRulesRunSummary"), QStringLiteral("%d installed, %d not installed."),
                                       {QString::number(FInstalledCount), QString::number(tasks - FInstalledCount)})
                       + QLatin1Char(' ') + lblStatus->text());
    // One box for every failure of the run, not one box each.
    if (!FFailures.isEmpty())
        yNotice(this,
                yLanguageFormat(QStringLiteral("rsRulesFailedSummary"), QStringLiteral("%d packages were not installed:"),
                                {QString::number(FFailures.size())})
                    + QStringLiteral("\n\n") + FFailures.join(QLatin1Char('\n')),
                true);
}

// Keeps the first reason given for a package and ignores later ones, so the number in the failure
// box counts packages, not errors.
void TfrmDownloadRules::AddFailure(const QString &package, const QString &reason)
{
    if (FFailedPackages.contains(package))
        return;
    FFailedPackages.append(package);
    FFailures.append(package + QStringLiteral(": ") + reason);
}

void TfrmDownloadRules::closeEvent(QCloseEvent *event)
{
    if (FStatus == ygsDownloading) {
        FDownloadController->Stop();
        // Set directly, without SetIdle, as the button and bar no longer matter; it makes later
        // notifications of the controller go unheeded.
        FStatus = ygsNone;
    }
    // With the queue empty, the end of an install under way does not start another one.
    FInstallQueue.clear();
    if (FInstaller)
        FInstaller->Cancel();
    yWriteWindowState(kStateSection, QStringLiteral("Geometry"), saveGeometry());
    yWriteWindowState(kStateSection, QStringLiteral("Columns"), hdrRules->saveState());
    event->accept();
}

} // namespace rulefetch
