/*
 * Creates the main window's actions once and places the same objects in the menu bar, the toolbar
 * and the context and tray menus, so that a changed caption, icon or enabled state shows in each
 * place at once. Build has to run before the other methods, since they use the actions and menus
 * it makes; it leaves the texts empty and ends with LoadCaptions, which fills them in the current
 * language. LoadCaptions in turn calls SetRestoreHideHotKey and UpdateControlStates for the two
 * captions that depend on more than the language. FHotKeyText and FDownloading remember what those
 * captions need, so the texts can be loaded again at any time.
 */
#include "TyaMainActions.h"

#include "gui/yThemeIcon.h"
#include "gui/yLang.h"
#include "shared/yLanguageText.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Keys are plain ASCII, while the wording passed with them is read as UTF-8 and may hold other
// characters.
QString tr_(const char *key, const char *text)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(text));
}

// The language text carries the menu's accelerator ("Save &As"); toolbar
// captions and tool tips show it without the mark.
void setText(QAction *action, const char *key, const char *text)
{
    // Qt derives the icon text and the tool tip from the text only as long as they are not set.
    // Once set here they no longer follow it, so a later change of caption has to come through
    // this function, or the toolbar would go on showing the old words.
    const QString caption = tr_(key, text);
    action->setText(caption);
    action->setIconText(yPlainCaption(caption));
    action->setToolTip(yPlainCaption(caption));
}

} // namespace

// Only keeps the window. The actions and menus do not exist until Build is called.
TyaMainActions::TyaMainActions(QMainWindow *window) : QObject(window), FWindow(window) {}

// The window is the parent and deletes the action. The caption is left out on purpose of
// LoadCaptions, which must therefore name each new action. A fallback icon counts only together
// with a theme icon: with an empty themeIcon the action gets no icon at all.
QAction *TyaMainActions::Make(const char *objectName, const QString &themeIcon, const QString &fallback)
{
    auto *action = new QAction(FWindow);
    action->setObjectName(QString::fromLatin1(objectName));
    if (!themeIcon.isEmpty())
        action->setIcon(yThemeIcon(themeIcon, fallback));
    return action;
}

// To be called once: a second call would add another set of menus and another toolbar to the
// window. The actions come first because the menus below take them by pointer, and LoadCaptions
// comes last because it uses both.
void TyaMainActions::Build()
{
    // A single key and a combination such as Ctrl+N both convert to QKeyCombination, so one helper
    // serves both forms.
    auto key = [](QKeyCombination k) { return QKeySequence(k); };
    // File
    New = Make("actNew", QStringLiteral("document-new"), QStringLiteral("add-urls"));
    New->setShortcut(key(Qt::CTRL | Qt::Key_N));
    Open = Make("actOpen", QStringLiteral("document-open"), QStringLiteral("folder"));
    Open->setShortcut(key(Qt::CTRL | Qt::Key_O));
    Save = Make("actSave", QStringLiteral("document-save"));
    Save->setShortcut(key(Qt::CTRL | Qt::Key_S));
    SaveAs = Make("actSaveAs", QStringLiteral("document-save-as"));
    AddUrls = Make("actAddUrls", QStringLiteral("list-add"), QStringLiteral("add-urls"));
    AddUrls->setShortcut(key(Qt::CTRL | Qt::Key_U));
    ProjectProperties = Make("actProjectProperties", QStringLiteral("document-properties"));
    ProjectProperties->setShortcut(key(Qt::CTRL | Qt::Key_P));
    Exit = Make("actExit", QStringLiteral("application-exit"), QStringLiteral("exit"));
    // Run
    Start = Make("actStart", QStringLiteral("media-playback-start"), QStringLiteral("start"));
    Start->setShortcut(key(Qt::Key_F5));
    Restart = Make("actRestart", QStringLiteral("view-refresh"), QStringLiteral("restart"));
    Restart->setShortcut(key(Qt::CTRL | Qt::Key_F5));
    Stop = Make("actStop", QStringLiteral("media-playback-stop"), QStringLiteral("stop"));
    // One action for starting and stopping. The icon set here holds only until UpdateControlStates
    // runs, which picks icon and caption by the state.
    Download = Make("actDownload", QStringLiteral("go-down"), QStringLiteral("download"));
    Download->setShortcut(key(Qt::Key_F6));
    RedownloadAll = Make("actRedownloadAll");
    RedownloadAll->setShortcut(key(Qt::CTRL | Qt::Key_F6));
    // This and DownloadAfterParse are in no action group, so checking one does not uncheck the
    // other by itself.
    ParseAndDownload = Make("actParseAndDownload");
    ParseAndDownload->setCheckable(true);
    DownloadAfterParse = Make("actDownloadAfterParse");
    DownloadAfterParse->setCheckable(true);
    // View
    ShowCategories = Make("actShowCategories");
    ShowStartUrls = Make("actShowStartUrls");
    ShowDownloads = Make("actShowDownloads");
    ShowToolbar = Make("actShowToolbar");
    for (QAction *a : {ShowCategories, ShowStartUrls, ShowDownloads, ShowToolbar})
        a->setCheckable(true);
    // An action group is exclusive by default: checking one display mode unchecks the other two.
    DisplayModeGroup = new QActionGroup(this);
    DisplayDefault = Make("actDisplayDefault");
    DisplayTextOnly = Make("actDisplayTextOnly");
    DisplayTitleOnly = Make("actDisplayTitleOnly");
    // The data number follows the order of the list: Default 0, Text Only 1, Title Only 2. Whoever
    // reads the mode from the action depends on it, so a new mode belongs at the end.
    int mode = 0;
    for (QAction *a : {DisplayDefault, DisplayTextOnly, DisplayTitleOnly}) {
        a->setCheckable(true);
        a->setData(mode++);
        DisplayModeGroup->addAction(a);
    }
    // Tools
    Options = Make("actOptions", QStringLiteral("preferences-system"));
    Schedule = Make("actSchedule", QStringLiteral("appointment-new"));
    SiteLogin = Make("actSiteLogin", QStringLiteral("dialog-password"));
    UserAgent = Make("actUserAgent");
    ProxyList = Make("actProxyList", QStringLiteral("preferences-system-network-proxy"));
    ProxyTest = Make("actProxyTest");
    UrlCapture = Make("actUrlCapture", QStringLiteral("find-location"));
    SetOutputFolder = Make("actSetOutputFolder");
    SetOutputFolder->setShortcut(key(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    OpenFolder = Make("actOpenFolder", QStringLiteral("folder-open"), QStringLiteral("folder"));
    OpenFolder->setShortcut(key(Qt::CTRL | Qt::Key_F));
    EmptyOutputFolder = Make("actEmptyOutputFolder", QStringLiteral("user-trash"));
    ClearParseList = Make("actClearParseList", QStringLiteral("edit-clear"));
    // Rules
    Rules = Make("actRules", QStringLiteral("view-list"), QStringLiteral("rules"));
    // One menu shown in two places, below Select Rule and under the toolbar's Rules button, so its
    // entries need to be filled in only once. setMenu does not take ownership, hence the window as
    // parent.
    RuleMenu = new QMenu(FWindow);
    RuleMenu->setObjectName(QStringLiteral("mnuRules"));
    SelectRule = Make("actSelectRule");
    SelectRule->setMenu(RuleMenu);
    RefreshRules = Make("actRefreshRules", QStringLiteral("view-refresh"));
    RuleEditor = Make("actRuleEditor", QStringLiteral("document-edit"), QStringLiteral("rule-editor"));
    RuleEditor->setShortcut(key(Qt::Key_F11));
    DownloadRules = Make("actDownloadRules", QStringLiteral("system-software-install"));
    // Help
    Help = Make("actHelp", QStringLiteral("help-contents"));
    Help->setShortcut(key(Qt::Key_F1));
    HomePage = Make("actHomePage", QStringLiteral("go-home"));
    About = Make("actAbout", QStringLiteral("help-about"));
    // Download list
    StopDownload = Make("actStopDownload", QStringLiteral("media-playback-pause"), QStringLiteral("download-stop"));
    StartSelected = Make("actStartSelected", QStringLiteral("media-playback-start"), QStringLiteral("start"));
    StopSelected = Make("actStopSelected", QStringLiteral("media-playback-stop"), QStringLiteral("stop"));
    RedownloadSelected = Make("actRedownloadSelected");
    ItemProperties = Make("actItemProperties", QStringLiteral("document-properties"));
    OpenItemUrl = Make("actOpenItemUrl", QStringLiteral("web-browser"));
    OpenFilePath = Make("actOpenFilePath", QStringLiteral("folder-open"), QStringLiteral("folder"));
    Replace = Make("actReplace", QStringLiteral("edit-find-replace"));
    Replace->setShortcut(key(Qt::CTRL | Qt::Key_R));
    ClearFileName = Make("actClearFileName");
    DeleteSelected = Make("actDeleteSelected", QStringLiteral("edit-delete"));
    DeleteSelected->setShortcut(key(Qt::Key_Delete));
    // Delete is also the key of DeleteCategory. With the default window-wide context the two would
    // be ambiguous and Qt would trigger neither; with WidgetShortcut the focused widget decides.
    // For that the widget must hold the action itself, as the entry in a context menu is not
    // enough.
    DeleteSelected->setShortcutContext(Qt::WidgetShortcut);
    ClearAll = Make("actClearAll", QStringLiteral("edit-clear-all"));
    Export = Make("actExport", QStringLiteral("document-send"));
    CopyRows = Make("actCopyRows", QStringLiteral("edit-copy"));
    // The platform's standard copy keys. CopyDataText uses the same ones, so both are limited to
    // their own widget, like the two Delete actions.
    CopyRows->setShortcut(QKeySequence::Copy);
    CopyRows->setShortcutContext(Qt::WidgetShortcut);
    // Categories
    AddCategory = Make("actAddCategory", QStringLiteral("list-add"));
    DeleteCategory = Make("actDeleteCategory", QStringLiteral("list-remove"));
    DeleteCategory->setShortcut(key(Qt::Key_Delete));
    // The counterpart of DeleteSelected: the same key, told apart by the widget that has the
    // focus.
    DeleteCategory->setShortcutContext(Qt::WidgetShortcut);
    RenameCategory = Make("actRenameCategory");
    // Data list
    ExpandAll = Make("actExpandAll");
    CollapseAll = Make("actCollapseAll");
    CopyDataText = Make("actCopyDataText", QStringLiteral("edit-copy"));
    CopyDataText->setShortcut(QKeySequence::Copy);
    CopyDataText->setShortcutContext(Qt::WidgetShortcut);
    // Tray
    RestoreHide = Make("actRestoreHide");

    // Menu bar.
    QMenuBar *bar = FWindow->menuBar();
    // The menus are created without a title; LoadCaptions sets it, so the language is applied in
    // one place. The object names do not depend on the language and can be used to find a menu.
    FileMenu = bar->addMenu(QString());
    FileMenu->setObjectName(QStringLiteral("mnuFile"));
    FileMenu->addAction(New);
    FileMenu->addAction(Open);
    // Stays empty here: TyaFileCommands::BuildReopenMenu fills it, and its constructor connects to
    // the menu's triggered signal and not to single entries.
    ReopenMenu = FileMenu->addMenu(QString());
    ReopenMenu->setObjectName(QStringLiteral("mnuReopen"));
    FileMenu->addAction(Save);
    FileMenu->addAction(SaveAs);
    FileMenu->addSeparator();
    FileMenu->addAction(AddUrls);
    FileMenu->addAction(ProjectProperties);
    FileMenu->addSeparator();
    FileMenu->addAction(Exit);

    RunMenu = bar->addMenu(QString());
    RunMenu->setObjectName(QStringLiteral("mnuRun"));
    RunMenu->addAction(Start);
    RunMenu->addAction(Restart);
    RunMenu->addAction(Stop);
    RunMenu->addSeparator();
    RunMenu->addAction(Download);
    RunMenu->addAction(RedownloadAll);
    RunMenu->addSeparator();
    RunMenu->addAction(ParseAndDownload);
    RunMenu->addAction(DownloadAfterParse);

    ViewMenu = bar->addMenu(QString());
    ViewMenu->setObjectName(QStringLiteral("mnuView"));
    ViewMenu->addAction(ShowCategories);
    ViewMenu->addAction(ShowStartUrls);
    ViewMenu->addAction(ShowDownloads);
    ViewMenu->addAction(ShowToolbar);
    ViewMenu->addSeparator();
    DisplayModeMenu = ViewMenu->addMenu(QString());
    DisplayModeMenu->setObjectName(QStringLiteral("mnuDisplayMode"));
    // Taken from the group, so the menu shows the modes in the order in which the loop above added
    // them.
    DisplayModeMenu->addActions(DisplayModeGroup->actions());

    ToolsMenu = bar->addMenu(QString());
    ToolsMenu->setObjectName(QStringLiteral("mnuTools"));
    ToolsMenu->addAction(Options);
    ToolsMenu->addAction(Schedule);
    ToolsMenu->addAction(SiteLogin);
    ToolsMenu->addAction(UserAgent);
    ToolsMenu->addAction(ProxyList);
    ToolsMenu->addAction(ProxyTest);
    ToolsMenu->addSeparator();
    ToolsMenu->addAction(UrlCapture);
    ToolsMenu->addSeparator();
    ToolsMenu->addAction(SetOutputFolder);
    ToolsMenu->addAction(OpenFolder);
    ToolsMenu->addAction(EmptyOutputFolder);
    ToolsMenu->addAction(ClearParseList);

    RulesMenu = bar->addMenu(QString());
    // The name "mnuRules" already belongs to RuleMenu, the list of rules; two equal names would
    // make a search by name ambiguous.
    RulesMenu->setObjectName(QStringLiteral("mnuRulesMain"));
    RulesMenu->addAction(SelectRule);
    RulesMenu->addAction(RefreshRules);
    RulesMenu->addSeparator();
    RulesMenu->addAction(RuleEditor);
    RulesMenu->addAction(DownloadRules);

    HelpMenu = bar->addMenu(QString());
    HelpMenu->setObjectName(QStringLiteral("mnuHelp"));
    HelpMenu->addAction(Help);
    HelpMenu->addAction(HomePage);
    HelpMenu->addSeparator();
    HelpMenu->addAction(About);

    // Toolbar: 32-pixel images, captions under them.
    ToolBar = FWindow->addToolBar(QString());
    // QMainWindow identifies toolbars by object name when it saves and restores its state, so this
    // name should not change between versions.
    ToolBar->setObjectName(QStringLiteral("pnlToolbar"));
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setMovable(false);
    ToolBar->addAction(Start);
    ToolBar->addAction(Stop);
    ToolBar->addAction(Restart);
    // A button of its own and not a plain toolbar action, because it opens RuleMenu. With
    // InstantPopup a press shows the menu and the button's own action is not triggered, so here
    // Rules supplies the caption, the icon and the tool tip.
    RulesButton = new QToolButton(ToolBar);
    RulesButton->setObjectName(QStringLiteral("btnRules"));
    RulesButton->setDefaultAction(Rules);
    RulesButton->setMenu(RuleMenu);
    RulesButton->setPopupMode(QToolButton::InstantPopup);
    // A button added as a widget does not take over the style and icon size of the toolbar, so
    // both are repeated and have to be changed together with the toolbar's.
    RulesButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    RulesButton->setIconSize(QSize(32, 32));
    ToolBar->addWidget(RulesButton);
    ToolBar->addSeparator();
    ToolBar->addAction(Download);
    ToolBar->addAction(AddUrls);
    ToolBar->addAction(RuleEditor);
    ToolBar->addAction(OpenFolder);
    ToolBar->addAction(Exit);

    // Context menus.
    DownloadListMenu = new QMenu(FWindow);
    // Only built here; showing it at the right place is up to its user. Download, RedownloadAll
    // and AddUrls are the same actions as in the menu bar, so they are greyed and renamed here as
    // well.
    DownloadListMenu->setObjectName(QStringLiteral("mnuDownloadList"));
    DownloadListMenu->addAction(Download);
    DownloadListMenu->addAction(StopDownload);
    DownloadListMenu->addAction(RedownloadAll);
    DownloadListMenu->addSeparator();
    DownloadListMenu->addAction(StartSelected);
    DownloadListMenu->addAction(StopSelected);
    DownloadListMenu->addAction(RedownloadSelected);
    DownloadListMenu->addSeparator();
    DownloadListMenu->addAction(AddUrls);
    DownloadListMenu->addAction(ItemProperties);
    DownloadListMenu->addAction(OpenItemUrl);
    DownloadListMenu->addAction(OpenFilePath);
    DownloadListMenu->addAction(CopyRows);
    DownloadListMenu->addSeparator();
    DownloadListMenu->addAction(Replace);
    DownloadListMenu->addAction(ClearFileName);
    DownloadListMenu->addAction(DeleteSelected);
    DownloadListMenu->addAction(ClearAll);
    DownloadListMenu->addSeparator();
    DownloadListMenu->addAction(Export);
    // Shortcuts of actions offered only in a context menu work from the
    // window too (Ctrl+R: Replace).
    FWindow->addAction(Replace);

    // Being a child of the window, the menu is deleted with it, like the other context menus.
    CategoryMenu = new QMenu(FWindow);
    CategoryMenu->setObjectName(QStringLiteral("mnuCategories"));
    CategoryMenu->addAction(AddCategory);
    CategoryMenu->addAction(DeleteCategory);
    CategoryMenu->addAction(RenameCategory);
    CategoryMenu->addSeparator();
    CategoryMenu->addAction(ProjectProperties);

    DataListMenu = new QMenu(FWindow);
    DataListMenu->setObjectName(QStringLiteral("mnuDataList"));
    DataListMenu->addAction(ExpandAll);
    DataListMenu->addAction(CollapseAll);
    DataListMenu->addAction(CopyDataText);

    // The entries below RestoreHide are the main window's own actions, so choosing one from the
    // tray does the same as in the menu bar.
    TrayMenu = new QMenu(FWindow);
    TrayMenu->setObjectName(QStringLiteral("mnuTray"));
    TrayMenu->addAction(RestoreHide);
    TrayMenu->addSeparator();
    TrayMenu->addAction(Options);
    TrayMenu->addAction(OpenFolder);
    TrayMenu->addAction(RuleEditor);
    TrayMenu->addAction(DownloadRules);
    TrayMenu->addSeparator();
    TrayMenu->addAction(HomePage);
    TrayMenu->addAction(Exit);

    // Has to stay at the end: it sets a text on nearly everything created above, and through
    // UpdateControlStates it also gives the first enabled states.
    LoadCaptions();
}

// Sets texts on existing objects and creates nothing, so it can run again after a change of
// language. An action added to Build needs a line here too, or its menu entry stays blank.
void TyaMainActions::LoadCaptions()
{
    FileMenu->setTitle(tr_("rsFile", "&File"));
    RunMenu->setTitle(tr_("rsRun", "&Run"));
    ViewMenu->setTitle(tr_("rsView", "&View"));
    ToolsMenu->setTitle(tr_("rsTools", "&Tools"));
    RulesMenu->setTitle(tr_("rsRules", "R&ules"));
    HelpMenu->setTitle(tr_("rsHelp", "&Help"));
    ReopenMenu->setTitle(tr_("rsReopen", "&Reopen"));
    DisplayModeMenu->setTitle(tr_("rsDisplayMode", "Display &Mode"));
    // Qt lists a toolbar by its window title in the main window's own context menu. The text is
    // the one of the ShowToolbar action without the accelerator mark.
    ToolBar->setWindowTitle(yPlainCaption(tr_("rsShowToolbar", "Show &Toolbar")));

    setText(New, "rsNew", "&New");
    setText(Open, "rsOpen", "&Open");
    setText(Save, "rsSave", "&Save");
    setText(SaveAs, "rsSaveAs", "Save &As");
    setText(AddUrls, "rsAddURLs", "Add &URLs");
    setText(ProjectProperties, "rsProperties", "&Properties");
    setText(Exit, "rsExit", "E&xit");
    // The marked letters are distinct within a menu, which a changed text should keep. In the
    // English Run menu they are S, E, T, D, O, A and F; with a letter used twice, Qt only moves
    // between the entries instead of triggering one.
    setText(Start, "rsStart", "&Start");
    setText(Restart, "rsRestart", "R&estart");
    setText(Stop, "rsStop", "S&top");
    // Download has no line in this list, as its caption depends on whether downloads run;
    // UpdateControlStates sets it at the end.
    setText(RedownloadAll, "rsReDownloadAll", "Red&ownload All");
    setText(ParseAndDownload, "rsParseAndDownload", "Parse &And Download");
    setText(DownloadAfterParse, "rsDownloadAfterParse", "Download A&fter Parse");
    setText(ShowCategories, "rsShowCategories", "Show &Categories");
    setText(ShowStartUrls, "rsShowStartURLs", "Show Start &URLs");
    setText(ShowDownloads, "rsShowDownloads", "Show &Downloads");
    setText(ShowToolbar, "rsShowToolbar", "Show &Toolbar");
    setText(DisplayDefault, "rsDefItemDisplayMode", "&Default");
    setText(DisplayTextOnly, "rsItemDisplayMode_Text", "&Text Only");
    setText(DisplayTitleOnly, "rsItemDisplayMode_Title", "T&itle Only");
    setText(Options, "rsOptions", "&Options");
    setText(Schedule, "rsSchedule", "S&chedule");
    setText(SiteLogin, "rsSiteLogin", "Site &Login");
    setText(UserAgent, "rsUserAgent", "User A&gent");
    setText(ProxyList, "rsProxyList", "Pro&xy List");
    setText(ProxyTest, "rsProxyTest", "Proxy T&est");
    setText(UrlCapture, "rsURLCapture", "URL Ca&pture");
    setText(SetOutputFolder, "rsSetOutputPath", "Set Output &Folder");
    setText(OpenFolder, "rsOpenOutputPath", "Open Fol&der");
    setText(EmptyOutputFolder, "rsClearOutputPath", "E&mpty Output Folder");
    setText(ClearParseList, "rsClearParseList", "Clear Parse L&ist");
    // The same key as the title of the Rules menu. There the mark serves as accelerator, while the
    // toolbar button shows the plain form.
    setText(Rules, "rsRules", "R&ules");
    setText(SelectRule, "rsSelectRule", "&Select Rule");
    setText(RefreshRules, "rsRefresh", "&Refresh");
    setText(RuleEditor, "rsShowEditor", "Rule &Editor");
    setText(DownloadRules, "rsDownloadRules", "&Download Rules");
    setText(Help, "rsHelp", "&Help");
    setText(HomePage, "rsGoToHomePage", "Home &Page");
    setText(About, "rsAbout", "&About");
    setText(StopDownload, "rsStopDownload", "Stop &Download");
    setText(StartSelected, "rsStartSelected", "Start Se&lected");
    setText(StopSelected, "rsStopSelected", "Stop Selec&ted");
    setText(RedownloadSelected, "rsRedownloadSelected", "ReDownload &Selected");
    setText(ItemProperties, "rsSetItemProperties", "&Properties");
    setText(OpenItemUrl, "rsOpenItemURL", "Open U&RL");
    setText(OpenFilePath, "rsOpenFilePath", "Open File Pat&h");
    setText(Replace, "rsReplace", "Replac&e");
    setText(ClearFileName, "rsClearFileName", "Clear File &Name");
    setText(DeleteSelected, "rsDeleteSelected", "Delete Selected");
    setText(ClearAll, "rsClearAll", "Clear &All");
    setText(Export, "rsExport", "E&xport");
    // Two actions with one text: each copies from its own list and has its own shortcut context.
    setText(CopyRows, "rsCopy", "&Copy");
    setText(CopyDataText, "rsCopy", "&Copy");
    setText(AddCategory, "rsAddCategory", "&Add Category");
    setText(DeleteCategory, "rsDeleteCategory", "&Delete");
    setText(RenameCategory, "rsRenameCategory", "&Rename");
    setText(ExpandAll, "rsExpandAll", "&Expand All");
    setText(CollapseAll, "rsCollapseAll", "&Collapse All");
    // The caption is put together from the language text and the hot key, so it is composed again
    // from the remembered key.
    SetRestoreHideHotKey(FHotKeyText);
    // Brings Download's caption into the new language, as "Stop Download" if downloads are
    // running. That is what FDownloading is kept for.
    UpdateControlStates(FDownloading ? TyaTaskStates(ytsDownloading) : TyaTaskStates());
}

// With "Ctrl+Alt+H" the entry reads "&Restore/Hide   Ctrl+Alt+H"; with an empty text the caption
// stands alone. The key is only displayed: no shortcut is set on the action here.
void TyaMainActions::SetRestoreHideHotKey(const QString &hotKeyText)
{
    FHotKeyText = hotKeyText;
    QString caption = tr_("rsRestoreHide", "&Restore/Hide");
    if (!hotKeyText.isEmpty())
        caption += QStringLiteral("   ") + hotKeyText;
    RestoreHide->setText(caption);
}

// Takes the whole state, not a change of it: each control touched here is set for both values of
// its flag, so the result does not depend on earlier calls. Parsing and downloading are judged
// separately and may both be on.
void TyaMainActions::UpdateControlStates(TyaTaskStates states)
{
    const bool parsing = states.testFlag(ytsParsing);
    const bool downloading = states.testFlag(ytsDownloading);
    // Remembered for LoadCaptions, which has no state passed to it.
    FDownloading = downloading;
    if (downloading) {
        // The same key as the StopDownload action, so both read alike in any language.
        setText(Download, "rsStopDownload", "Stop &Download");
        Download->setIcon(yThemeIcon(QStringLiteral("media-playback-pause"), QStringLiteral("download-stop")));
    } else {
        setText(Download, "rsDownload", "&Download");
        Download->setIcon(yThemeIcon(QStringLiteral("go-down"), QStringLiteral("download")));
    }
    // Clear Parse List rebuilds the steps: never under a running parse.
    for (QAction *a : {Start, Restart, Rules, Open, New, Save, SaveAs, SelectRule, ProxyList, ClearParseList})
        a->setEnabled(!parsing);
    // Reopen is a menu and the Rules button a widget, so neither fits into the list of actions
    // above. Reopening replaces the project just as Open does and is held back for the same time.
    ReopenMenu->setEnabled(!parsing);
    RulesButton->setEnabled(!parsing);
    Stop->setEnabled(parsing);
    // These change the download list, its items or the categories, and wait until no download is
    // running. A disabled action ignores its shortcut too, so Delete and Ctrl+R have no effect
    // meanwhile.
    for (QAction *a : {RedownloadAll, ClearAll, DeleteSelected, Replace, ItemProperties, AddCategory, DeleteCategory})
        a->setEnabled(!downloading);
    StopDownload->setEnabled(downloading);
    // While downloading, Download itself reads "Stop Download": once is enough.
    StopDownload->setVisible(!downloading);
}
