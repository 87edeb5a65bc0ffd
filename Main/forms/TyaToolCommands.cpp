/*
 * Runs the main window's dialog commands, the clearing of the parse list and the update check. The
 * constructor ties the commands to the window's actions; a triggered command builds its dialog on
 * the stack and waits in exec() until the user closes it. Schedule, user agent and proxy list take
 * effect only once their dialog is accepted. CheckForUpdate and StartUpgrade hang on no action
 * here: the first shows the notice, whose update button calls the second.
 */
#include "TyaToolCommands.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"
#include "Main/dialogs/TfrmAbout.h"
#include "Main/dialogs/TfrmOptions.h"
#include "Main/dialogs/TfrmProjectProperties.h"
#include "Main/dialogs/TfrmProxyList.h"
#include "Main/dialogs/TfrmSchedule.h"
#include "Main/dialogs/TfrmSiteManger.h"
#include "Main/dialogs/TfrmUpdateNotice.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaCaptureControl.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "core/download/TyaDownloadController.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"
#include "gui/yInputQuery.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/TyaAppInfo.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>

TyaToolCommands::TyaToolCommands(TfrmMain *window) : FWindow(window)
{
    TyaMainActions &a = window->Actions();
    connect(a.Options, &QAction::triggered, this, &TyaToolCommands::Options);
    connect(a.Schedule, &QAction::triggered, this, &TyaToolCommands::Schedule);
    connect(a.SiteLogin, &QAction::triggered, this, &TyaToolCommands::SiteLogin);
    connect(a.UserAgent, &QAction::triggered, this, &TyaToolCommands::UserAgent);
    connect(a.ProxyList, &QAction::triggered, this, &TyaToolCommands::ProxyList);
    connect(a.ProjectProperties, &QAction::triggered, this, &TyaToolCommands::ProjectProperties);
    connect(a.About, &QAction::triggered, this, &TyaToolCommands::About);
    connect(a.ClearParseList, &QAction::triggered, this, &TyaToolCommands::ClearParseList);
}

void TyaToolCommands::Options()
{
    TfrmOptions dialog(FWindow);
    dialog.SetHotKeyNote(FWindow->Capture().HotKeyNote());
    dialog.exec();
}

void TyaToolCommands::Schedule()
{
    TyaScheduleController *controller = yGetScheduleController();
    TyaScheduleItem *item = controller->GetDefaultSchedule();
    TfrmSchedule dialog(*item, controller->GetRemindTypes(), FWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list may have lost the item meanwhile (a "never" item is dropped
    // at the next check): take the one the controller has now.
    controller->GetDefaultSchedule()->Assign(dialog.Item());
}

void TyaToolCommands::SiteLogin()
{
    TfrmSiteManger dialog(FWindow->DownloadController()->SiteManager(), TyaSiteManager::DefaultFileName(), FWindow);
    dialog.exec();
}

void TyaToolCommands::UserAgent()
{
    TyaSysSettings *settings = yGetSysSettings();
    // Edited as a copy, so a cancelled input leaves the setting as it was.
    QString agent = settings->UserAgent;
    if (yInputQuery(FWindow, FWindow->windowTitle(), yLang("rsInputUserAgent", "Input user agent:"), agent))
        settings->UserAgent = agent;
}

void TyaToolCommands::ProxyList()
{
    TfrmProxyList dialog(FWindow);
    // The test runs while the dialog is still open, before its list has been accepted.
    dialog.OnProxyTest = [this] { FWindow->Run().ProxyTest(); };
    if (dialog.exec() == QDialog::Accepted)
        yApplyProxyList(*yGetSysSettings());
}

void TyaToolCommands::ProjectProperties()
{
    TfrmProjectProperties dialog(*FWindow->FileController(), FWindow);
    dialog.exec();
}

void TyaToolCommands::About()
{
    TfrmAbout dialog(FWindow);
    dialog.exec();
}

void TyaToolCommands::ClearParseList()
{
    // The steps are rebuilt: not while a parse runs in them.
    if (FWindow->States().testFlag(ytsParsing))
        return;
    if (!yConfirm(FWindow, yLang("rsAskForClearParseList", "Confirm to clear parse list?"), true,
                  FWindow->windowTitle()))
        return;
    // The tree goes first, then InitCtrls sets up the step controls anew; a parse in progress uses
    // both, hence the check at the top.
    FWindow->ClearDataTree();
    FWindow->Controller()->CtrlsHelper()->InitCtrls();
}

bool TyaToolCommands::StartUpgrade(const QString &updateUrl)
{
    const QString helper = yProgramFile(QStringLiteral("upmend"));
    // Without an address or an executable helper nothing is started and the window stays open; the
    // false result tells the caller so.
    if (updateUrl.isEmpty() || !QFileInfo(helper).isExecutable())
        return false;
    // Detached, because the helper has to outlive this process. It gets the update address and the
    // path of this program, and runs in its own folder.
    if (!QProcess::startDetached(helper, {updateUrl, yAppExeFile()}, QFileInfo(helper).absolutePath()))
        return false;
    // Set before close(), which handles the close event at once and would otherwise still see the
    // old value.
    FWindow->SetConfirmExit(false);
    FWindow->close();
    return true;
}

void TyaToolCommands::CheckForUpdate()
{
    TyaAppInfo *info = yGetAppInfo();
    const auto ini = TyaIniFile::open(TyaSysSettings::GetIniFileName());
    const int newest = ini->readInteger(u"Update", u"Version", 0);
    // The version is noted before the checks below, so the application info knows of it even when
    // the notice is switched off.
    if (newest > 0)
        info->SetNewestVer(newest, ini->readString(u"Update", u"VerStr"));
    const QString url = ini->readString(u"Update", u"Url");
    if (!yGetSysSettings()->CheckUpdate || !info->NeedUpdate() || url.isEmpty() || FNoticeOpen)
        return;
    // exec() runs its own event loop, in which this method can be called again; the flag keeps a
    // second notice from opening over the first.
    FNoticeOpen = true;
    TfrmUpdateNotice notice(info->DisplayVer(), info->NewstVerStr(), ini->readString(u"Update", u"Info"), FWindow);
    // The notice is captured by reference, which holds because the callback is used while exec()
    // below runs. If the helper does not start, the notice stays open.
    notice.OnUpdateNow = [this, &notice, url] {
        if (StartUpgrade(url))
            notice.accept();
    };
    notice.exec();
    FNoticeOpen = false;
}
