#pragma once
// The one window of the main program. It owns the parse controller, the
// download controller and the project controller, shows what they hold in
// three trees and three text panes, and turns their notifications into list
// entries, log lines and status texts. The commands live in their own
// classes (run commands; file, list and category commands); this class is
// the window: creation, layout, first show, closing, the views, the status
// bar, the tray icon and the timers.

#include "Main/forms/TyaTaskStates.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;
class QGroupBox;
class QPlainTextEdit;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTreeView;
class TyaCategoryModel;
class TyaCustomParserController;
class TyaDataTreeModel;
class TyaDownloadController;
class TyaDownloadListModel;
class TyaFileController;
class TyaMainActions;
class TyaMainParserController;
class TyaRunCommands;
class TyaFileCommands;
class TyaListCommands;
class TyaCategoryCommands;
class TyaToolCommands;
class TyaCaptureControl;
class TyaStringItem;
class TyaSysSettings;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // autoStart: started with "/auto", the window stays hidden. projectFile:
    // a project to open instead of the last one (command line).
    explicit TfrmMain(bool autoStart = false, const QString &projectFile = QString(), QWidget *parent = nullptr);
    ~TfrmMain() override;

    // -- owned controllers
    TyaMainParserController *Controller() const { return FController.get(); }
    TyaDownloadController *DownloadController() const { return FDownloadController.get(); }
    TyaFileController *FileController() const { return FFileController.get(); }
    TyaRunCommands &Run() const { return *FRun; }
    TyaFileCommands &Files() const { return *FFiles; }
    TyaListCommands &Lists() const { return *FLists; }
    TyaCategoryCommands &Categories() const { return *FCategories; }
    TyaToolCommands &Tools() const { return *FTools; }
    TyaCaptureControl &Capture() const { return *FCapture; }
    TyaMainActions &Actions() const { return *FActions; }

    // -- views
    QTreeView *DownloadView() const { return FDownloadView; }
    TyaDownloadListModel *DownloadModel() const { return FDownloadModel; }
    QTreeView *CategoryView() const { return FCategoryView; }
    TyaCategoryModel *CategoryModel() const { return FCategoryModel; }
    QTreeView *DataView() const { return FDataView; }
    TyaDataTreeModel *DataModel() const { return FDataModel; }
    QPlainTextEdit *StartUrlsEdit() const { return FStartUrls; }
    QPlainTextEdit *ResultsEdit() const { return FResults; }
    QPlainTextEdit *LogEdit() const { return FLog; }
    QPlainTextEdit *ErrorEdit() const { return FError; }
    QTabWidget *PageControl() const { return FPages; }
    QTabWidget *OutputPages() const { return FOutputPages; }
    QSystemTrayIcon *TrayIcon() const { return FTray; }

    // -- status bar: panels 0 to 5
    void SetPanel(int panel, const QString &text);
    QString Panel(int panel) const;

    // Run state (set by the run commands), applied to every control.
    TyaTaskStates States() const { return FStates; }
    void SetStates(TyaTaskStates states);
    void UpdateControlStates();

    // A project is being loaded or the lists rebuilt.
    bool Updating() const { return FUpdating; }
    void SetUpdating(bool updating) { FUpdating = updating; }
    bool ShowLoaded() const { return FShowLoaded; }

    // -- categories and the download list
    // The download list again for the focused category node.
    void FocusedCategoryChanged();
    // Rows for items added to the download controller since the last fill.
    void AppendDownloads();
    // The category tree from the project's collection, the stored node
    // focused, the download list refilled.
    void RebuildCategories();
    // The category new download tasks join: the selected group's id.
    int CurrentGroupId() const;

    // -- the data tree
    // A step item (and, for a live notification, a log line).
    void AddDataItem(TyaCustomParserController *controller, TyaStringItem *item, bool live, bool logLine);
    // Every item of the current steps again (after a project was read).
    void RebuildDataTree();
    void ClearDataTree();

    // The download list is repainted at the next repaint tick.
    void NeedRepaint() { FNeedRepaint = true; }
    void RepaintDownloads();

    // Restore/Hide of the tray menu and the hot key.
    void ToggleVisible();
    void RestoreFromTray();
    // The output folder parses and downloads write into.
    QString OutputFolder() const;
    // Display and capture settings again (after Options).
    void SettingsChanged();

    // The output folder exists or was made; otherwise an Error pane line
    // and a notice (always when asked, else once per folder).
    bool CheckOutputFolder(bool alwaysTell);

    // The title names the project and marks unsaved changes.
    void SetProjectModified(bool modified);
    bool ProjectModified() const { return FProjectModified; }
    void UpdateTitle();
    // The start URLs were edited since the last parse started (or the
    // project was read); Start then goes on with the old steps.
    bool StartUrlsEdited() const { return FStartUrlsEdited; }
    void ClearStartUrlsEdited() { FStartUrlsEdited = false; }
    // Said once per program run, then only in the Log pane.
    bool TakeStartUrlsHint()
    {
        const bool first = !FStartUrlsHintShown;
        FStartUrlsHintShown = true;
        return first;
    }
    // The tray's tool tip: the title and, while downloading, their state.
    void SetTrayStatus(const QString &status);

    // Log and error panes.
    void AddLogLine(const QString &line);
    void AddErrorLine(const QString &line);

    // Closing asks first; tests and the session end may skip the question.
    void SetConfirmExit(bool confirm) { FConfirmExit = confirm; }

Q_SIGNALS:
    // The window was closed for good (Exit, the close button, the session's end).
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateControls();
    void CreateStatusBar();
    void CreateTray();
    void ConnectParseNotifications();
    void ConnectDownloadNotifications();
    void ConnectProject();
    void ConnectActions();
    void LoadLanguage();
    void LoadCaptions();
    void ApplyDisplaySettings();
    void ApplyCaptureSettings();
    void ApplyColumnVisibility();
    void FitColumnWidths();
    void ApplyViewSettings();
    void StoreViewSettings();
    void FirstShow();
    void Shutdown();
    void OnRepaintTimer();
    void OnSystemTimer();
    void OnDownloadError();
    void ShowDownloadMenu(const QPoint &pos);
    void ShowCategoryMenu(const QPoint &pos);
    void ShowDataMenu(const QPoint &pos);
    void DataNodeClicked(const QModelIndex &index);
    void CopyDataText();
    void SetDisplayMode(int mode);
    void RestoreLayoutState();
    void SaveLayoutState();
    void ShowHeaderMenu(const QPoint &pos);
    void SetColumnShown(int column, bool shown);
    void OnStartUrlsChanged();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Owned controllers.
    std::unique_ptr<TyaMainParserController> FController;
    std::unique_ptr<TyaDownloadController> FDownloadController;
    std::unique_ptr<TyaFileController> FFileController;

    // Commands.
    TyaMainActions *FActions = nullptr;
    std::unique_ptr<TyaRunCommands> FRun;
    std::unique_ptr<TyaFileCommands> FFiles;
    std::unique_ptr<TyaListCommands> FLists;
    std::unique_ptr<TyaCategoryCommands> FCategories;
    std::unique_ptr<TyaToolCommands> FTools;
    std::unique_ptr<TyaCaptureControl> FCapture;

    // Controls.
    QSplitter *FLeftSplitter = nullptr;    // category pane | right side
    QSplitter *FRightSplitter = nullptr;   // start URLs | pages
    QTreeView *FCategoryView = nullptr;    // vstCategories
    QGroupBox *FStartUrlsBox = nullptr;    // gbStartURLs
    QPlainTextEdit *FStartUrls = nullptr;  // MemStartUrls
    QTabWidget *FPages = nullptr;          // pcMain
    QWidget *FDownloadsPage = nullptr;
    QWidget *FDataPage = nullptr;
    QWidget *FOutputPage = nullptr;
    QTreeView *FDownloadView = nullptr;    // VSTDownloads
    QTreeView *FDataView = nullptr;        // vstData
    QTabWidget *FOutputPages = nullptr;
    QPlainTextEdit *FResults = nullptr;    // MemResults
    QPlainTextEdit *FLog = nullptr;        // MemLog
    QPlainTextEdit *FError = nullptr;      // MemError
    QLabel *FPanels[6] = {};
    QSystemTrayIcon *FTray = nullptr;
    TyaDownloadListModel *FDownloadModel = nullptr;
    TyaCategoryModel *FCategoryModel = nullptr;
    TyaDataTreeModel *FDataModel = nullptr;

    QTimer FSystemTimer;
    QTimer FRepaintTimer;

    TyaTaskStates FStates;
    bool FShowLoaded = false;
    bool FUpdating = false;
    bool FNeedRepaint = false;
    bool FAutoStart = false;
    bool FShutDown = false;
    bool FConfirmExit = true;
    bool FClosing = false;
    Qt::WindowStates FPrevWindowState = Qt::WindowNoState;
    QString FProjectArgument;
    QString FOutputFolderWarned;   // the folder the last notice was about
    QString FOutputPathSetting;    // OutputPath as last applied
    QString FTrayStatus;
    bool FProjectModified = false;
    bool FStartUrlsHintShown = false;
    bool FStartUrlsEdited = false;
};
