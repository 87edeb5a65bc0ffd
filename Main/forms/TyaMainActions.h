#pragma once
// The commands of the main window as actions, and the menus, toolbar and
// context menus that offer them. One action per command: the toolbar, the
// menu bar, the tray and the context menus share it, so a caption, an
// enabled state or a check mark is set in one place.

#include "Main/forms/TyaTaskStates.h"

#include <QObject>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

class TyaMainActions : public QObject
{
    Q_OBJECT
public:
    explicit TyaMainActions(QMainWindow *window);

    // Menu bar, toolbar and the context menus.
    void Build();
    // Every caption from the language texts (also after a settings change).
    void LoadCaptions();
    // Enabled states and the Download caption for the run state.
    void UpdateControlStates(TyaTaskStates states);
    // "Restore/Hide" + three blanks + the hot key text.
    void SetRestoreHideHotKey(const QString &hotKeyText);

    // -- File
    QAction *New = nullptr, *Open = nullptr, *Save = nullptr, *SaveAs = nullptr, *AddUrls = nullptr,
            *ProjectProperties = nullptr, *Exit = nullptr;
    QMenu *ReopenMenu = nullptr;
    // -- Run
    QAction *Start = nullptr, *Restart = nullptr, *Stop = nullptr, *Download = nullptr, *RedownloadAll = nullptr,
            *ParseAndDownload = nullptr, *DownloadAfterParse = nullptr;
    // -- View
    QAction *ShowCategories = nullptr, *ShowStartUrls = nullptr, *ShowDownloads = nullptr, *ShowToolbar = nullptr;
    QAction *DisplayDefault = nullptr, *DisplayTextOnly = nullptr, *DisplayTitleOnly = nullptr;
    QActionGroup *DisplayModeGroup = nullptr;
    // -- Tools
    QAction *Options = nullptr, *Schedule = nullptr, *SiteLogin = nullptr, *UserAgent = nullptr,
            *ProxyList = nullptr, *ProxyTest = nullptr, *UrlCapture = nullptr, *SetOutputFolder = nullptr,
            *OpenFolder = nullptr, *EmptyOutputFolder = nullptr, *ClearParseList = nullptr;
    // -- Rules
    QAction *Rules = nullptr, *SelectRule = nullptr, *RefreshRules = nullptr, *RuleEditor = nullptr,
            *DownloadRules = nullptr;
    QMenu *RuleMenu = nullptr;   // one radio item per rule package
    // -- Help
    QAction *Help = nullptr, *HomePage = nullptr, *About = nullptr;
    // -- download list
    QAction *StopDownload = nullptr, *StartSelected = nullptr, *StopSelected = nullptr,
            *RedownloadSelected = nullptr, *ItemProperties = nullptr, *OpenItemUrl = nullptr,
            *OpenFilePath = nullptr, *Replace = nullptr, *ClearFileName = nullptr, *DeleteSelected = nullptr,
            *ClearAll = nullptr, *Export = nullptr, *CopyRows = nullptr;
    // -- categories
    QAction *AddCategory = nullptr, *DeleteCategory = nullptr, *RenameCategory = nullptr;
    // -- data list
    QAction *ExpandAll = nullptr, *CollapseAll = nullptr, *CopyDataText = nullptr;
    // -- tray
    QAction *RestoreHide = nullptr;

    QMenu *FileMenu = nullptr, *RunMenu = nullptr, *ViewMenu = nullptr, *ToolsMenu = nullptr,
          *RulesMenu = nullptr, *HelpMenu = nullptr, *DisplayModeMenu = nullptr;
    QMenu *DownloadListMenu = nullptr, *CategoryMenu = nullptr, *DataListMenu = nullptr, *TrayMenu = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *RulesButton = nullptr;

private:
    QAction *Make(const char *objectName, const QString &themeIcon = QString(), const QString &fallback = QString());

    QMainWindow *FWindow;
    QString FHotKeyText;
    bool FDownloading = false;
};
