#pragma once
// The commands that open the program's dialogs: Options, Schedule, Site
// Login, User Agent, Proxy List, project Properties, About, the update
// notice; and Clear Parse List.

#include <QObject>

class TfrmMain;

class TyaToolCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaToolCommands(TfrmMain *window);

    void Options();
    void Schedule();
    void SiteLogin();
    void UserAgent();
    void ProxyList();
    void ProjectProperties();
    void About();
    void ClearParseList();
    // At the end of start-up: the update notice when a newer version is
    // known (settings.ini [Update]) and CheckUpdate is on.
    void CheckForUpdate();
    // Starts the upgrade helper for the update address; the program ends.
    bool StartUpgrade(const QString &updateUrl);

private:
    TfrmMain *FWindow;
    bool FNoticeOpen = false;
};
