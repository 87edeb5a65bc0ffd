/*
 * Builds the main window and routes events between the views, the parse and download controllers,
 * the project and the settings. The commands live in helper objects such as FRun and FFiles; the
 * window wires actions and controller callbacks to them and keeps shared state such as FStates,
 * FUpdating and FProjectModified. The constructor creates and connects, FirstShow() loads the
 * project once, and Shutdown() stores settings, layout and project once. Controllers must exist
 * before the views that point into their lists, and the views let go of those lists first at the
 * end.
 */
#include "TfrmMain.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"
#include "Main/dialogs/yAskSecretStore.h"
#include "Main/forms/TyaCaptureControl.h"
#include "Main/forms/TyaCategoryCommands.h"
#include "Main/forms/TyaFileCommands.h"
#include "Main/forms/TyaListCommands.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "Main/forms/TyaToolCommands.h"
#include "Main/models/TyaCategoryModel.h"
#include "Main/models/TyaDataTreeModel.h"
#include "Main/models/TyaDownloadListModel.h"
#include "Main/views/TyaProgressDelegate.h"
#include "core/base/yTcpParams.h"
#include "core/download/TyaDownloadController.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"
#include "core/text/yTrimText.h"
#include "gui/TyaWaitCursor.h"
#include "gui/yMessageBox.h"
#include "gui/yThemeIcon.h"
#include "shared/TyaAppInfo.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaLanguageMaster.h"
#include "shared/TyaSysSettings.h"
#include "shared/yLanguageText.h"

#include <QAction>
#include <QActionGroup>
#include <QToolButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Keys are read as Latin-1 but default texts as UTF-8, so a default may hold characters outside
// ASCII while a key may not.
QString text(const char *key, const char *def)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(def));
}

// Default widths of the download list's columns.
constexpr int kColumnWidths[TyaDownloadListModel::colCount] = {26, 30, 300, 145, 100, 60, 65, 100, 100, 100, 120};
// In panel order, as FPanels is. CreateStatusBar() takes three quarters of a width as the panel's
// minimum.
constexpr int kPanelWidths[6] = {200, 180, 100, 120, 260, 350};

QPlainTextEdit *makeTextPane(const char *name, QWidget *parent, bool readOnly)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setReadOnly(readOnly);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Read-only panes still take the keyboard (Ctrl+A, Ctrl+C).
    if (readOnly)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return edit;
}

// SetOnChange() takes a plain function and a context pointer, so this passes the call on to the
// window. The context must be a TfrmMain; the destructor clears the registration because the
// settings object is shared and can outlive the window.
void settingsChanged(TyaSysSettings &, void *context)
{
    static_cast<TfrmMain *>(context)->SettingsChanged();
}

} // namespace

// -- creation (in the order the window sets itself up)

TfrmMain::TfrmMain(bool autoStart, const QString &projectFile, QWidget *parent)
    : QMainWindow(parent), FAutoStart(autoStart), FProjectArgument(projectFile)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(yBundledIcon(QStringLiteral("trawlex")));

    // 1. The parse controller.
    FController = std::make_unique<TyaMainParserController>();

    // 2. Settings, the rule file, the proxy list.
    TyaSysSettings *settings = yGetSysSettings();
    settings->SetOnChange(&settingsChanged, this);
    settings->Read();
    // Remembers the folder as read, so that SettingsChanged() can tell a changed output path from
    // any other change and checks the folder only then.
    FOutputPathSetting = settings->OutputPath;
    yApplyProxyList(*settings);

    // 4. Application information and language.
    yGetAppInfo()->Read();
    // Needs both the settings and the application information, as the language comes from one or
    // the other. The title set next holds just the product name, because FFileController does not
    // exist yet.
    LoadLanguage();
    UpdateTitle();

    // 5. The views and the download controller, the site logins.
    FDownloadController = std::make_unique<TyaDownloadController>();
    yLoadSiteLogins(*FDownloadController);
    // 6. The project controller.
    FFileController = std::make_unique<TyaFileController>();

    // The actions come before the controls, because CreateControls() adds several of them to the
    // views. The controls in turn need the two controllers created above, whose lists the models
    // are given.
    FActions = new TyaMainActions(this);
    FActions->Build();
    CreateControls();
    CreateStatusBar();

    FRun = std::make_unique<TyaRunCommands>(this);
    FRun->SetRuleFile(settings->RuleFile);
    FFiles = std::make_unique<TyaFileCommands>(this);
    FLists = std::make_unique<TyaListCommands>(this);
    FCategories = std::make_unique<TyaCategoryCommands>(this);
    FTools = std::make_unique<TyaToolCommands>(this);
    FCapture = std::make_unique<TyaCaptureControl>(this);

    // Connected only after the command objects exist: the handlers call FRun and FFiles without
    // testing them for null.
    ConnectParseNotifications();
    ConnectDownloadNotifications();
    ConnectProject();
    ConnectActions();
    CreateTray();

    // 7. Display and capture settings.
    LoadCaptions();
    // Both calls work on finished parts: the first needs the pages and the download view, the
    // second FCapture and FActions.
    ApplyDisplaySettings();
    ApplyCaptureSettings();

    // 8. The last project (read at first show).
    if (!FProjectArgument.isEmpty())
        FFileController->SetFileName(QFileInfo(FProjectArgument).absoluteFilePath());
    else if (!settings->LastFile.isEmpty() && QFileInfo::exists(settings->LastFile))
        FFileController->SetFileName(settings->LastFile);

    // 9. Idle state, timers, schedule, tray, dropped files.
    FStates = {};
    UpdateControlStates();
    FPages->setCurrentIndex(0);
    FOutputPages->setCurrentIndex(0);
    FSystemTimer.setInterval(1000);
    connect(&FSystemTimer, &QTimer::timeout, this, &TfrmMain::OnSystemTimer);
    FSystemTimer.start();
    connect(&FRepaintTimer, &QTimer::timeout, this, &TfrmMain::OnRepaintTimer);
    if (settings->RepaintInterval > 0) {
        FRepaintTimer.setInterval(settings->RepaintInterval);
        FRepaintTimer.start();
    }
    TyaScheduleController *schedule = yGetScheduleController();
    // The schedule controller is shared by the program, not owned here. The handler is set before
    // Start(), so no reminder can come up without a receiver, and the destructor takes it away
    // again.
    schedule->OnRemindNotify = [this](TyaRemindItem *item) { FRun->ScheduleNotify(item); };
    schedule->Start();
    if (FTray)
        FTray->show();
    setAcceptDrops(true);

    // Started hidden: the project and its schedule are loaded all the same,
    // so a scheduled job runs without the window ever being shown.
    if (FAutoStart)
        QTimer::singleShot(0, this, [this] { FirstShow(); });
}

// After a normal close Shutdown() returns at once, as its flag is already set; a window destroyed
// without a close event is stored here instead. The handlers on the shared schedule and settings
// objects are then removed, since they hold a pointer to this window.
TfrmMain::~TfrmMain()
{
    Shutdown();
    TyaScheduleController *schedule = yGetScheduleController();
    schedule->OnRemindNotify = nullptr;
    yGetSysSettings()->SetOnChange(nullptr, nullptr);
    // Views first: they point into the controllers' lists.
    FDownloadView->setModel(nullptr);
    FDataView->setModel(nullptr);
    FCategoryView->setModel(nullptr);
    // Stopped whatever the state flags say: closeEvent() stops a controller only while its flag is
    // set, and may not have run at all.
    FController->Stop();
    FDownloadController->Stop();
    FCapture.reset();
}

void TfrmMain::CreateControls()
{
    FLeftSplitter = new QSplitter(Qt::Horizontal, this);
    FLeftSplitter->setObjectName(QStringLiteral("splLeft"));
    FLeftSplitter->setChildrenCollapsible(false);

    FCategoryModel = new TyaCategoryModel(this);
    // The model gets a pointer to the project's own groups, not a list of its own, so
    // FFileController must outlive this use; the destructor detaches the view before the
    // controllers go.
    FCategoryModel->SetGroups(&FFileController->Groups());
    FCategoryView = new QTreeView(FLeftSplitter);
    FCategoryView->setObjectName(QStringLiteral("vstCategories"));
    FCategoryView->setModel(FCategoryModel);
    FCategoryView->setHeaderHidden(true);
    FCategoryView->setContextMenuPolicy(Qt::CustomContextMenu);
    FCategoryView->setSelectionMode(QAbstractItemView::SingleSelection);
    FCategoryView->setMinimumWidth(120);
    // Qt serves an action's shortcut through the widgets the action was added to. Adding it to
    // this view ties it to the category list; the download and data views get their own actions in
    // the same way.
    FCategoryView->addAction(FActions->DeleteCategory);

    FRightSplitter = new QSplitter(Qt::Vertical, FLeftSplitter);
    FRightSplitter->setObjectName(QStringLiteral("splRight"));
    FRightSplitter->setChildrenCollapsible(false);

    FStartUrlsBox = new QGroupBox(FRightSplitter);
    FStartUrlsBox->setObjectName(QStringLiteral("gbStartURLs"));
    auto *boxLayout = new QVBoxLayout(FStartUrlsBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    FStartUrls = makeTextPane("MemStartUrls", FStartUrlsBox, false);
    // Tab leaves the box as in every other field; Ctrl+Tab inserts a tab.
    FStartUrls->setTabChangesFocus(true);
    // eventFilter() must see the key press before the edit does, otherwise it could not turn
    // Ctrl+Tab into a tab character.
    FStartUrls->installEventFilter(this);
    FStartUrls->setPlaceholderText(text("rsStartUrlsPlaceholder", "One start URL per line, e.g. https://shop.example.com/"));
    boxLayout->addWidget(FStartUrls);
    FStartUrlsBox->setMinimumHeight(60);

    FPages = new QTabWidget(FRightSplitter);
    FPages->setObjectName(QStringLiteral("pcMain"));

    FDownloadsPage = new QWidget(FPages);
    auto *downloadsLayout = new QVBoxLayout(FDownloadsPage);
    downloadsLayout->setContentsMargins(0, 0, 0, 0);
    FDownloadModel = new TyaDownloadListModel(this);
    FDownloadModel->SetController(FDownloadController.get());
    FDownloadView = new QTreeView(FDownloadsPage);
    FDownloadView->setObjectName(QStringLiteral("VSTDownloads"));
    FDownloadView->setModel(FDownloadModel);
    FDownloadView->setRootIsDecorated(false);
    FDownloadView->setItemsExpandable(false);
    // Lets the view measure one row instead of each of them, which matters with long lists. It
    // holds only while all rows have the same height, so a delegate that makes single rows taller
    // would break the layout.
    FDownloadView->setUniformRowHeights(true);
    FDownloadView->setAllColumnsShowFocus(true);
    FDownloadView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FDownloadView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FDownloadView->setContextMenuPolicy(Qt::CustomContextMenu);
    FDownloadView->setItemDelegateForColumn(TyaDownloadListModel::colProgress, new TyaProgressDelegate(FDownloadView));
    // Section -1 means no sort column. It is set before sorting is enabled, because
    // setSortingEnabled() sorts at once by whatever section the indicator then names.
    FDownloadView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    FDownloadView->setSortingEnabled(true);
    FDownloadView->header()->setSectionsMovable(false);
    FDownloadView->header()->setStretchLastSection(false);
    // Starting widths only: FitColumnWidths() may widen them for longer captions, and
    // RestoreLayoutState() may put the user's own widths in their place.
    for (int c = 0; c < TyaDownloadListModel::colCount; ++c)
        FDownloadView->header()->resizeSection(c, kColumnWidths[c]);
    FDownloadView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    FDownloadView->addAction(FActions->DeleteSelected);
    FDownloadView->addAction(FActions->CopyRows);
    downloadsLayout->addWidget(FDownloadView);

    FDataPage = new QWidget(FPages);
    auto *dataLayout = new QVBoxLayout(FDataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    FDataModel = new TyaDataTreeModel(this);
    FDataView = new QTreeView(FDataPage);
    FDataView->setObjectName(QStringLiteral("vstData"));
    FDataView->setModel(FDataModel);
    FDataView->setHeaderHidden(true);
    FDataView->setUniformRowHeights(true);
    FDataView->setContextMenuPolicy(Qt::CustomContextMenu);
    FDataView->addAction(FActions->CopyDataText);
    dataLayout->addWidget(FDataView);

    FOutputPage = new QWidget(FPages);
    auto *outputLayout = new QVBoxLayout(FOutputPage);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    FOutputPages = new QTabWidget(FOutputPage);
    FOutputPages->setObjectName(QStringLiteral("pcOutput"));
    FOutputPages->setTabPosition(QTabWidget::South);
    FResults = makeTextPane("MemResults", FOutputPages, true);
    FLog = makeTextPane("MemLog", FOutputPages, true);
    FError = makeTextPane("MemError", FOutputPages, true);
    // The tabs start without captions; LoadCaptions() fills them in, and does so again when the
    // language changes. It addresses these three by position, so Results, Log and Error must stay
    // at 0, 1 and 2.
    FOutputPages->addTab(FResults, QString());
    FOutputPages->addTab(FLog, QString());
    FOutputPages->addTab(FError, QString());
    outputLayout->addWidget(FOutputPages);

    // These captions are found through indexOf(), so their order is free for LoadCaptions(). The
    // constructor selects position 0, which makes the first one added here the page shown at
    // start.
    FPages->addTab(FDownloadsPage, QString());
    FPages->addTab(FDataPage, QString());
    FPages->addTab(FOutputPage, QString());

    // A widget created with a splitter as parent is already in it. Adding it again moves it to the
    // end, so these calls fix the order from left to right and, below, from top to bottom.
    FLeftSplitter->addWidget(FCategoryView);
    FLeftSplitter->addWidget(FRightSplitter);
    // Factor 0 against 1: when the window grows, the extra width goes to the right side and the
    // category list keeps its size. The right splitter does the same for the start URLs.
    FLeftSplitter->setStretchFactor(0, 0);
    FLeftSplitter->setStretchFactor(1, 1);
    FLeftSplitter->setSizes({177, 900});
    FRightSplitter->addWidget(FStartUrlsBox);
    FRightSplitter->addWidget(FPages);
    FRightSplitter->setStretchFactor(0, 0);
    FRightSplitter->setStretchFactor(1, 1);
    FRightSplitter->setSizes({105, 500});
    setCentralWidget(FLeftSplitter);
    // Wide enough for the list's columns, within the screen.
    QSize size(1280, 760);
    // Each side is limited on its own to 95 percent of the free screen area. With 1366 x 768
    // available the limit is 1298 x 730, so the window opens at 1280 x 730.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.95);
    resize(size);

    // Tab order: start URLs, pages, the list, the categories.
    setTabOrder(FStartUrls, FPages);
    setTabOrder(FPages, FDownloadView);
    setTabOrder(FDownloadView, FCategoryView);
}

void TfrmMain::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbX"));
    // Panels 0 to 4 get a minimum width and no stretch, for example 200 * 3 / 4 = 150 for the
    // first. Panel 5 takes the rest of the bar. SetPanel(), Panel() and LoadCaptions() rely on
    // there being exactly six.
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        label->setMinimumWidth(i < 5 ? kPanelWidths[i] * 3 / 4 : 80);
        // Sunken panels, so neighbouring texts do not run into each other.
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        // Without this a QLabel guesses the format, and item text that looks like markup would be
        // rendered instead of shown as it is.
        label->setTextFormat(Qt::PlainText);
        // With the Ignored policy the length of the text has no say in the layout. A long item
        // text in panel 5 is cut off instead of forcing the window wider; its tool tip shows it in
        // full.
        label->setSizePolicy(i == 5 ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
        bar->addWidget(label, i == 5 ? 1 : 0);
        FPanels[i] = label;
    }
}

void TfrmMain::CreateTray()
{
    FTray = new QSystemTrayIcon(yBundledIcon(QStringLiteral("trawlex")), this);
    FTray->setObjectName(QStringLiteral("trayIcon"));
    FTray->setContextMenu(FActions->TrayMenu);
    SetTrayStatus(QString());
    // A click acts only while the window is hidden; hiding it goes through the RestoreHide action.
    // A double click can report both reasons, and the second finds the window visible again and
    // does nothing.
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && isHidden())
            RestoreFromTray();
    });
}

// Handlers for the parser. Those that touch the data tree, the results or the parse panels first
// ask FRun->Live(), so a late notification changes nothing once the run no longer counts as live.
void TfrmMain::ConnectParseNotifications()
{
    TyaMainParserController *controller = FController.get();
    controller->OnItemStateChanged = [this](TyaCustomParserController *step, TyaStringItem *item) {
        if (FRun->Live())
            AddDataItem(step, item, true, true);
    };
    // Completion and error update the tree only. The last argument is false because the state
    // change handler above already writes the log line, and each item would otherwise be logged
    // twice.
    auto completion = [this](TyaCustomParserController *step, TyaStringItem *item) {
        if (FRun->Live())
            AddDataItem(step, item, true, false);
    };
    controller->OnComplete = completion;
    controller->OnError = completion;
    auto stepChanged = [this](TyaMainParserController *) {
        if (!FRun->Live())
            return;
        FRun->RefreshParsePanels();
        FRun->ParseCheck();
    };
    // A new step and a new parse rule need the same answer, so both share one handler: refresh the
    // panels, then let ParseCheck() look at where the run stands.
    controller->OnStepChanged = stepChanged;
    controller->OnParseRuleChanged = stepChanged;

    TyaCustomCtrlsHelper *helper = controller->CtrlsHelper();
    helper->OnWrite = [this](TyaStringList *list) {
        if (FRun->Live())
            FRun->HandleResults(list);
    };
    helper->OnLog = [this](TyaCustomResultParser *parser) { FRun->LogPage(parser); };
    // What the run tells once (links, character references, plug-ins).
    helper->Notices().OnNotice = [this](const QString &line) { AddLogLine(line); };
    helper->OnSave = [this] { FFiles->SaveAsItGoes(); };
    // Each item is allowed without a test here, and no handler listens for banned ones.
    helper->OnCheckParse = [](TyaStringItem *, bool &allow) { allow = true; };
    helper->OnBanned = nullptr;
}

void TfrmMain::ConnectDownloadNotifications()
{
    TyaDownloadController *controller = FDownloadController.get();
    controller->OnError = [this](TyaDownloadController *) { OnDownloadError(); };
    controller->OnAllFinished = [this](TyaDownloadController *) { FRun->DownloadsFinished(); };
    controller->OnStateChanged = [this](TyaDownloadController *) { UpdateControlStates(); };
    // Progress can be reported far more often than the list needs painting. With a repaint
    // interval the handler only sets FNeedRepaint and OnRepaintTimer() paints; with an interval of
    // 0 or less it repaints on the spot. While the progress column is switched off nothing is
    // done.
    controller->OnProgressChange = [this](TyaDownloadClient *) {
        if (!yGetSysSettings()->DisplayProgress)
            return;
        if (yGetSysSettings()->RepaintInterval <= 0)
            RepaintDownloads();
        else
            FNeedRepaint = true;
    };
    // State pictures change with the next repaint tick as well.
    controller->OnTaskStateChanged = [this](TyaDownloadItem *item) {
        FRun->DownloadStateChanged(item);
        FNeedRepaint = true;
        // The download states belong to what the project stores, so a change in one makes the
        // project differ from its file.
        SetProjectModified(true);
    };
}

// Gives the project controller access to the two text panes through Get and Set functions, so that
// it can read and fill them without knowing the widgets. They capture this window and may not be
// called after it is gone.
void TfrmMain::ConnectProject()
{
    TyaFileController *project = FFileController.get();
    project->Attach(*FController, *FDownloadController);
    project->ScheduleController = yGetScheduleController();
    project->StartUrls.Get = [this] {
        // Splitting an empty text gives a list with one empty string, not an empty list. The test
        // below turns that single case into no lines, so an empty box does not count as one blank
        // URL. Blank lines between others are kept.
        QStringList lines = FStartUrls->toPlainText().split(QLatin1Char('\n'));
        if (lines.size() == 1 && lines.first().isEmpty())
            lines.clear();
        return lines;
    };
    project->StartUrls.Set = [this](const QStringList &lines) { FStartUrls->setPlainText(lines.join(QLatin1Char('\n'))); };
    project->ResultList.Get = [this] {
        QStringList lines = FResults->toPlainText().split(QLatin1Char('\n'));
        if (lines.size() == 1 && lines.first().isEmpty())
            lines.clear();
        return lines;
    };
    // Filling the pane fires textChanged, which marks the project as modified unless FUpdating is
    // set during the call.
    project->ResultList.Set = [this](const QStringList &lines) { FResults->setPlainText(lines.join(QLatin1Char('\n'))); };
}

void TfrmMain::ConnectActions()
{
    TyaMainActions &a = *FActions;
    // Run
    connect(a.Start, &QAction::triggered, this, [this] { FRun->StartParse(ywmNormal); });
    connect(a.Restart, &QAction::triggered, this, [this] { FRun->StartParse(ywmRestart); });
    connect(a.Stop, &QAction::triggered, this, [this] { FRun->StopParse(); });
    connect(a.Download, &QAction::triggered, this, [this] { FRun->ToggleDownloads(ydmNormal); });
    connect(a.RedownloadAll, &QAction::triggered, this, [this] { FRun->ToggleDownloads(ydmRestart); });
    connect(a.StopDownload, &QAction::triggered, this, [this] { FRun->StopDownloads(); });
    connect(a.StartSelected, &QAction::triggered, this, [this] { FRun->StartSelected(false); });
    connect(a.StopSelected, &QAction::triggered, this, [this] { FRun->StopSelected(); });
    connect(a.RedownloadSelected, &QAction::triggered, this, [this] { FRun->RedownloadSelected(); });
    connect(a.RefreshRules, &QAction::triggered, this, [this] { FRun->BuildRuleMenu(); });
    connect(a.Rules, &QAction::triggered, this, [this] { FActions->RulesButton->showMenu(); });
    connect(a.RuleEditor, &QAction::triggered, this, [this] { FRun->RuleEditor(); });
    connect(a.DownloadRules, &QAction::triggered, this, [this] { FRun->DownloadRules(); });
    connect(a.ProxyTest, &QAction::triggered, this, [this] { FRun->ProxyTest(); });
    connect(a.Help, &QAction::triggered, this, [this] { FRun->OpenHelp(); });
    connect(a.HomePage, &QAction::triggered, this, [this] { FRun->OpenHomePage(); });
    connect(a.Exit, &QAction::triggered, this, &QWidget::close);
    connect(a.RestoreHide, &QAction::triggered, this, &TfrmMain::ToggleVisible);

    // View
    connect(a.ShowCategories, &QAction::toggled, this, [this](bool on) {
        FCategoryView->setVisible(on);
        yGetSysSettings()->ShowCategories = on;
    });
    connect(a.ShowStartUrls, &QAction::toggled, this, [this](bool on) {
        FStartUrlsBox->setVisible(on);
        yGetSysSettings()->ShowStartURLs = on;
    });
    connect(a.ShowDownloads, &QAction::toggled, this, [this](bool on) {
        FPages->setVisible(on);
        yGetSysSettings()->ShowDownloads = on;
    });
    connect(a.ShowToolbar, &QAction::toggled, this, [this](bool on) {
        FActions->ToolBar->setVisible(on);
        yGetSysSettings()->ShowToolbar = on;
    });
    connect(a.ParseAndDownload, &QAction::toggled, this, [](bool on) { yGetSysSettings()->ParseAndDownload = on; });
    connect(a.DownloadAfterParse, &QAction::toggled, this, [](bool on) { yGetSysSettings()->DownloadAfterParse = on; });
    // triggered, unlike toggled, comes only from the user's choice and not from setChecked(). That
    // is why ApplyViewSettings() has to hand the mode to the data model itself. The action's data
    // carries the mode number.
    connect(a.DisplayModeGroup, &QActionGroup::triggered, this, [this](QAction *action) { SetDisplayMode(action->data().toInt()); });

    // Views
    connect(FDownloadView, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowDownloadMenu);
    connect(FCategoryView, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowCategoryMenu);
    connect(FDataView, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowDataMenu);
    connect(FDataView, &QAbstractItemView::clicked, this, &TfrmMain::DataNodeClicked);
    connect(FDownloadView->header(), &QWidget::customContextMenuRequested, this, &TfrmMain::ShowHeaderMenu);
    // Start URLs open up, so the pages read from them show without a click.
    connect(FDataModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // A valid parent means the new rows lie below another item; these are left as they are,
        // and only top-level rows are opened.
        if (parent.isValid())
            return;
        for (int row = first; row <= last; ++row)
            FDataView->expand(FDataModel->index(row, 0));
    });
    // The sort is remembered with the window, whatever SaveWindowState says.
    connect(FDownloadView->header(), &QHeaderView::sortIndicatorChanged, this, [](int section, Qt::SortOrder order) {
        // Written as section and order: column 4 sorted descending becomes "4,1", ascending "4,0".
        // ApplyViewSettings() reads the same form back.
        yWriteIniString(TyaSysSettings::GetIniFileName(), QStringLiteral("MainWindow"), QStringLiteral("DownloadSort"),
                        QStringLiteral("%1,%2").arg(section).arg(int(order)));
    });
    // What makes the project differ from its file.
    connect(FStartUrls, &QPlainTextEdit::textChanged, this, &TfrmMain::OnStartUrlsChanged);
    connect(FResults, &QPlainTextEdit::textChanged, this, [this] {
        // Changes made while FUpdating is set come from the program itself and do not count as
        // edits. The two handlers for the download rows follow the same rule.
        if (!FUpdating)
            SetProjectModified(true);
    });
    connect(FDownloadModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!FUpdating)
            SetProjectModified(true);
    });
    connect(FDownloadModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!FUpdating)
            SetProjectModified(true);
    });
    // The selection model was made by setModel() in CreateControls(). Setting another model on the
    // view later would replace it, and this connection would be lost with it.
    connect(FCategoryView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FocusedCategoryChanged(); });
    connect(a.ExpandAll, &QAction::triggered, FDataView, &QTreeView::expandAll);
    connect(a.CollapseAll, &QAction::triggered, FDataView, &QTreeView::collapseAll);
    connect(a.CopyDataText, &QAction::triggered, this, &TfrmMain::CopyDataText);
    // The header sorts on click (sorting is enabled on the view).
}

void TfrmMain::LoadLanguage()
{
    // A language chosen in the settings wins; an empty setting falls back to the one named by the
    // application information.
    const QString language = yGetSysSettings()->Language.isEmpty() ? yGetAppInfo()->Language()
                                                                   : yGetSysSettings()->Language;
    yGetLanguageMaster()->Load(language);
}

// Puts all visible texts in place, at start and after each settings change, so it must be
// repeatable and must run after LoadLanguage(). Captions belong here and not in CreateControls(),
// where they would stay in the first language.
void TfrmMain::LoadCaptions()
{
    FActions->LoadCaptions();
    FStartUrlsBox->setTitle(text("rsStartURLs", "Start URLs"));
    FStartUrls->setAccessibleName(text("rsStartURLs", "Start URLs"));
    FPages->setTabText(FPages->indexOf(FDownloadsPage), text("rsDownloads", "Downloads"));
    FPages->setTabText(FPages->indexOf(FDataPage), text("rsDataList", "Data List"));
    FPages->setTabText(FPages->indexOf(FOutputPage), text("rsOutput", "Output"));
    FOutputPages->setTabText(0, text("rsResults", "Results"));
    FOutputPages->setTabText(1, text("rsLog", "Log"));
    FOutputPages->setTabText(2, text("rsError", "Error"));
    FResults->setAccessibleName(text("rsResults", "Results"));
    FLog->setAccessibleName(text("rsLog", "Log"));
    FError->setAccessibleName(text("rsError", "Error"));
    FDownloadView->setAccessibleName(text("rsDownloads", "Downloads"));
    FDataView->setAccessibleName(text("rsDataList", "Data List"));
    FCategoryView->setAccessibleName(text("rsCategoryCaption", "Category"));
    FDownloadModel->ReloadCaptions();
    FitColumnWidths();
    // Row i names panel i, for screen readers, as a panel's visible text is only its current
    // value.
    static const char *const panelNames[6][2] = {
        {"rsPanelState", "State"},     {"rsParsingState", "Parsing:"},      {"rsRuleState", "Rule:"},
        {"rsFound", "Found:"},         {"rsDownloadState", "Download:"},    {"rsPanelDataText", "Item text"},
    };
    for (int i = 0; i < 6; ++i)
        FPanels[i]->setAccessibleName(text(panelNames[i][0], panelNames[i][1]));
    // The fixed groups' names.
    TyaDownloadGroups &groups = FFileController->Groups();
    // These names are kept in the groups and not in the view, so the category model has to
    // announce the change below before the tree shows them. Only the fixed top rows, 0 to
    // RootCount - 1, are affected.
    groups.TopGroup()->DisplayName = text("rsAllDownloads", "All Downloads");
    groups.UnFinishedGroup()->DisplayName = text("rsUnFinished", "Unfinished");
    groups.FinishedGroup()->DisplayName = text("rsFinished", "Finished");
    if (FCategoryModel->rowCount() > 0)
        Q_EMIT FCategoryModel->dataChanged(FCategoryModel->index(0, 0),
                                           FCategoryModel->index(TyaCategoryModel::RootCount - 1, 0));
}

// Columns at least as wide as their captions (a language file may make them
// longer) and the date columns as wide as a date of this locale.
void TfrmMain::FitColumnWidths()
{
    QHeaderView *header = FDownloadView->header();
    const QFontMetrics metrics(header->font());
    // A sample with two digits in day, month, hour and minute, so that the measured width suits
    // the longer dates of the locale.
    const QString date = QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(22, 59, 59)),
                                                    QLocale::ShortFormat);
    // Column 0 keeps its width. The others are only ever widened: a caption 90 pixels wide asks
    // for 118, so a column of 100 grows to 118 while one of 145 stays as the user left it.
    for (int c = 1; c < TyaDownloadListModel::colCount; ++c) {
        int wanted = metrics.horizontalAdvance(FDownloadModel->headerData(c, Qt::Horizontal).toString()) + 28;
        if (c == TyaDownloadListModel::colDownloadTime || c == TyaDownloadListModel::colFileTime)
            wanted = std::max(wanted, metrics.horizontalAdvance(date) + 16);
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

void TfrmMain::ApplyDisplaySettings()
{
    const TyaSysSettings *settings = yGetSysSettings();
    // The stored font when it is installed; otherwise the desktop's own.
    if (!settings->FontName.isEmpty() && QFontDatabase::hasFamily(settings->FontName)) {
        QFont font(settings->FontName);
        // A size of 0 or less counts as not set, and the font then keeps its default size.
        if (settings->FontSize > 0)
            font.setPointSize(settings->FontSize);
        setFont(font);
    }
    FPages->setTabVisible(FPages->indexOf(FDataPage), settings->DisplayMode);
    ApplyColumnVisibility();
    // Also reached after a settings change, so it must handle a timer that is already running:
    // setInterval() then takes effect without a new start. An interval of 0 or less stops the
    // timer, and progress is painted directly instead.
    if (settings->RepaintInterval > 0) {
        FRepaintTimer.setInterval(settings->RepaintInterval);
        if (!FRepaintTimer.isActive())
            FRepaintTimer.start();
    } else {
        FRepaintTimer.stop();
    }
}

void TfrmMain::ApplyColumnVisibility()
{
    const TyaSysSettings *s = yGetSysSettings();
    using M = TyaDownloadListModel;
    // Pairs each optional column with its setting. The state and URL columns are not in the table
    // and are left alone. The referer is the exception: its switch is read straight from the ini
    // file and is off by default. A new optional column must be added here and in
    // SetColumnShown().
    const std::pair<int, bool> columns[] = {
        {M::colNo, s->DisplayNo},
        {M::colFileName, s->DisplayFileName},
        {M::colSaveTo, s->DisplaySaveTo},
        {M::colFileSize, s->DisplayFileSize},
        {M::colProgress, s->DisplayProgress},
        {M::colDownloadTime, s->DisplayDownloadTime},
        {M::colFileTime, s->DisplayFileTime},
        {M::colReferer, TyaIniFile::open(TyaSysSettings::GetIniFileName())->readBool(u"MainWindow", u"ShowReferer", false)},
        {M::colDownloadSpeed, s->DisplayDownloadSpeed},
    };
    for (const auto &[column, shown] : columns)
        FDownloadView->setColumnHidden(column, !shown);
}

void TfrmMain::ApplyCaptureSettings()
{
    FCapture->ApplySettings();
    FActions->SetRestoreHideHotKey(yGetSysSettings()->RestoreMainHotKeyStr);
}

// Called by the settings object after a change. It applies everything again without asking what
// changed, except for the output folder. The language is loaded before the captions, which are
// looked up in it.
void TfrmMain::SettingsChanged()
{
    // A new program-wide output folder that cannot be made is said at once.
    if (yGetSysSettings()->OutputPath != FOutputPathSetting) {
        FOutputPathSetting = yGetSysSettings()->OutputPath;
        // Before the first show the new path is only remembered, and no message box comes up.
        if (FShowLoaded)
            CheckOutputFolder(true);
    }
    LoadLanguage();
    LoadCaptions();
    ApplyDisplaySettings();
    ApplyCaptureSettings();
    // The result list keeps its own copy of this switch, so it has to be told.
    FRun->Results().CheckUnique = yGetSysSettings()->CheckUnique;
    yApplyProxyList(*yGetSysSettings());
}

// -- first show

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Put off until control returns to the event loop, so the loading does not hold up the show
    // event itself. Several shows, or the automatic start, may queue more than one call;
    // FirstShow() lets only the first one through.
    if (!FShowLoaded)
        QTimer::singleShot(0, this, [this] { FirstShow(); });
}

// Loads what the constructor left out, once per window. The view settings are applied before the
// project is read, so that the list is filled into its final columns and sorted by the restored
// indicator.
void TfrmMain::FirstShow()
{
    if (FShowLoaded)
        return;
    // Set before the work and not after it: the question about the keyring can run an event loop,
    // in which a second queued call could otherwise start the whole loading again.
    FShowLoaded = true;
    TyaWaitCursor wait;
    UpdateTCPParams();
    ApplyViewSettings();
    FRun->BuildRuleMenu();
    FFiles->ReadProject();
    // A project named on the command line is one the user opened.
    if (!FProjectArgument.isEmpty() && QFileInfo::exists(FFileController->FileName()))
        yGetSysSettings()->AddRecentFile(FFileController->FileName());
    // Works on the download controller's site logins, which the constructor has loaded. The wait
    // cursor object is still alive here and lasts to the end of the method.
    yAskSecretStore(this, FDownloadController->SiteManager());
    FFiles->BuildReopenMenu();
    FCapture->Connect();
    SetPanel(0, text("rsReady", "Ready"));
    FTools->CheckForUpdate();
}

// Carries the stored settings into the actions, the panes and the window. StoreViewSettings() is
// its counterpart and must cover the same values, or a setting would be read but not kept.
void TfrmMain::ApplyViewSettings()
{
    const TyaSysSettings *s = yGetSysSettings();
    FActions->DownloadAfterParse->setChecked(s->DownloadAfterParse);
    FActions->ParseAndDownload->setChecked(s->ParseAndDownload);
    FActions->ShowCategories->setChecked(s->ShowCategories);
    FActions->ShowStartUrls->setChecked(s->ShowStartURLs);
    FActions->ShowDownloads->setChecked(s->ShowDownloads);
    FActions->ShowToolbar->setChecked(s->ShowToolbar);
    // Set directly as well, because setChecked() emits toggled only when the mark changes. If the
    // action already had the stored value, its handler would not run and the pane might not match.
    FCategoryView->setVisible(s->ShowCategories);
    FStartUrlsBox->setVisible(s->ShowStartURLs);
    FPages->setVisible(s->ShowDownloads);
    FActions->ToolBar->setVisible(s->ShowToolbar);
    if (s->SaveWindowState) {
        // A negative width means there is nothing to restore, and the splitter keeps the sizes
        // from CreateControls().
        if (s->LeftAreaWidth >= 0) {
            const int total = FLeftSplitter->width();
            // The right side gets the rest, but at least 200. With a total of 1000 and 177 on the
            // left it gets 823; with a total of 300 it gets 200 instead of 123, and the splitter
            // scales the two to fit.
            FLeftSplitter->setSizes({s->LeftAreaWidth, std::max(total - s->LeftAreaWidth, 200)});
        }
        if (s->RightTopAreaHeight >= 0) {
            const int total = FRightSplitter->height();
            FRightSplitter->setSizes({s->RightTopAreaHeight, std::max(total - s->RightTopAreaHeight, 100)});
        }
        // A maximised window gets only its state back; position and size are restored in the other
        // branch alone.
        if (s->MaxState) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            if (s->MainLeft >= 0 && s->MainTop >= 0)
                move(s->MainLeft, s->MainTop);
            if (s->MainWidth > 0 && s->MainHeight > 0)
                resize(s->MainWidth, s->MainHeight);
        }
        RestoreLayoutState();
    }
    const QStringList sort = TyaIniFile::open(TyaSysSettings::GetIniFileName())
                                 ->readString(u"MainWindow", u"DownloadSort")
                                 .split(QLatin1Char(','));
    // A missing entry splits into one empty part and fails the size test, so the list stays
    // unsorted. The column must also lie inside the list, as an entry may name one that does not
    // exist. The indicator is set after the column state was restored and so has the last word.
    if (sort.size() == 2 && sort[0].toInt() >= 0 && sort[0].toInt() < TyaDownloadListModel::colCount) {
        // Keeps the header quiet while the indicator is set: the view does not sort yet and the
        // ini entry is not written again. FocusedCategoryChanged() reads the indicator after the
        // next refill and sorts then.
        const QSignalBlocker blocker(FDownloadView->header());
        FDownloadView->header()->setSortIndicator(sort[0].toInt(), sort[1].toInt() == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // Any stored number outside 0 to 2 becomes 0. The mode is also the position in the action
    // group, so the group needs at least three actions, in the order of their modes.
    const int mode = s->ItemDisplayMode >= 0 && s->ItemDisplayMode <= 2 ? s->ItemDisplayMode : 0;
    FActions->DisplayModeGroup->actions().at(mode)->setChecked(true);
    FDataModel->SetDisplayMode(mode);
}

// The column widths of the download list, beside the settings of the window.
void TfrmMain::RestoreLayoutState()
{
    const QString state = TyaIniFile::open(TyaSysSettings::GetIniFileName())
                              ->readString(u"MainWindow", u"DownloadColumns");
    if (!state.isEmpty())
        FDownloadView->header()->restoreState(QByteArray::fromBase64(state.toLatin1()));
    // The saved header state also contains which columns were hidden. The settings decide that, so
    // they are applied over it after the restore.
    ApplyColumnVisibility();
}

// The header state is binary, so it goes into the ini file as Base64. It is saved on each
// shutdown, but ApplyViewSettings() reads it back only when SaveWindowState is on.
void TfrmMain::SaveLayoutState()
{
    yWriteIniString(TyaSysSettings::GetIniFileName(), QStringLiteral("MainWindow"), QStringLiteral("DownloadColumns"),
                    QString::fromLatin1(FDownloadView->header()->saveState().toBase64()));
}

// The header's menu: every column but the state and the URL, shown or
// hidden at once and kept in the settings Options shows too.
void TfrmMain::ShowHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuColumns"));
    for (int c = 0; c < TyaDownloadListModel::colCount; ++c) {
        if (c == TyaDownloadListModel::colState || c == TyaDownloadListModel::colUrl)
            continue;
        QAction *action = menu.addAction(FDownloadModel->headerData(c, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!FDownloadView->isColumnHidden(c));
        // The column number is captured by value, since the loop variable is gone by the time the
        // user picks an entry. The menu lives on the stack, which works because exec() returns
        // only after it has closed.
        connect(action, &QAction::toggled, this, [this, c](bool on) { SetColumnShown(c, on); });
    }
    menu.exec(FDownloadView->header()->viewport()->mapToGlobal(pos));
}

// The reverse of the table in ApplyColumnVisibility(), with the referer again kept in the ini
// file. A column without a setting leaves through the default branch before the view is touched,
// so nothing is hidden that could not be restored.
void TfrmMain::SetColumnShown(int column, bool shown)
{
    TyaSysSettings *s = yGetSysSettings();
    using M = TyaDownloadListModel;
    switch (column) {
    case M::colNo: s->DisplayNo = shown; break;
    case M::colFileName: s->DisplayFileName = shown; break;
    case M::colSaveTo: s->DisplaySaveTo = shown; break;
    case M::colFileSize: s->DisplayFileSize = shown; break;
    case M::colProgress: s->DisplayProgress = shown; break;
    case M::colDownloadTime: s->DisplayDownloadTime = shown; break;
    case M::colFileTime: s->DisplayFileTime = shown; break;
    case M::colDownloadSpeed: s->DisplayDownloadSpeed = shown; break;
    case M::colReferer:
        yWriteIniString(TyaSysSettings::GetIniFileName(), QStringLiteral("MainWindow"), QStringLiteral("ShowReferer"),
                        shown ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    default:
        return;
    }
    FDownloadView->setColumnHidden(column, !shown);
}

void TfrmMain::SetDisplayMode(int mode)
{
    yGetSysSettings()->ItemDisplayMode = mode;
    FDataModel->SetDisplayMode(mode);
}

// -- closing and destruction

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The data is already stored, so a second close is let through without a question and without
    // emitting Closed again.
    if (FShutDown) {
        event->accept();
        return;
    }
    if (FConfirmExit) {
        // A close can come from the tray menu while the window is hidden. It is brought back
        // first, so that the question appears over a visible window.
        if (isHidden())
            RestoreFromTray();
        if (!yConfirm(this, text("rsAskForExit", "Confirm to exit?"))) {
            event->ignore();
            return;
        }
    }
    // Announced before anything is stopped, so that the run commands already know about the end
    // when the stops below cause notifications. A refused question returns earlier and leaves a
    // run untouched.
    FRun->SetTerminated();
    if (FStates.testFlag(ytsParsing)) {
        // The flag is dropped before Stop(), so a handler called during the stop no longer sees a
        // running parse. FStates is changed directly because the actions need no refresh in a
        // closing window. Downloads are handled the same way.
        FStates &= ~TyaTaskStates(ytsParsing);
        FController->Stop();
    }
    if (FStates.testFlag(ytsDownloading)) {
        FStates &= ~TyaTaskStates(ytsDownloading);
        FDownloadController->Stop();
    }
    // Let the workers notice the stop before the lists are stored.
    QThread::msleep(100);
    Shutdown();
    if (FTray)
        FTray->hide();
    event->accept();
    Q_EMIT Closed();
}

// Reached from closeEvent() and from the destructor; the flag makes the first call do the work and
// the second return. It expects running work to have been stopped by the caller where there is
// any.
void TfrmMain::Shutdown()
{
    if (FShutDown)
        return;
    FShutDown = true;
    FSystemTimer.stop();
    FRepaintTimer.stop();
    // Must come before Write(), as it moves the current layout and check marks into the settings
    // object that Write() then stores.
    StoreViewSettings();
    TyaSysSettings *settings = yGetSysSettings();
    settings->LastFile = FFileController->FileName();
    settings->RuleFile = FRun->RuleFile();
    settings->Write();
    SaveLayoutState();
    // The project is written whatever AutoSaveFile says, unless it could
    // not be read: writing then would destroy what could not be loaded.
    FFiles->SaveOnExit();
}

// The check marks are taken in any case, the geometry only after a first show. The values go into
// the settings object; Shutdown() writes them out.
void TfrmMain::StoreViewSettings()
{
    TyaSysSettings *s = yGetSysSettings();
    s->DownloadAfterParse = FActions->DownloadAfterParse->isChecked();
    s->ParseAndDownload = FActions->ParseAndDownload->isChecked();
    s->ShowCategories = FActions->ShowCategories->isChecked();
    s->ShowStartURLs = FActions->ShowStartUrls->isChecked();
    s->ShowDownloads = FActions->ShowDownloads->isChecked();
    s->ShowToolbar = FActions->ShowToolbar->isChecked();
    if (!FShowLoaded)
        return;   // never shown: the layout is the form's, not the user's
    // isVisible() is false both when the pane is switched off and when the whole window sits in
    // the tray. In either case the stored width stays, because a hidden pane's size may not be the
    // one the user chose.
    s->LeftAreaWidth = FCategoryView->isVisible() ? FCategoryView->width() : s->LeftAreaWidth;
    s->RightTopAreaHeight = FStartUrlsBox->isVisible() ? FStartUrlsBox->height() : s->RightTopAreaHeight;
    // For a maximised window this is the rectangle it returns to, not the full screen. The current
    // geometry stands in when Qt has no valid one.
    const QRect geometry = normalGeometry().isValid() ? normalGeometry() : this->geometry();
    s->MainLeft = geometry.left();
    s->MainTop = geometry.top();
    s->MainWidth = geometry.width();
    s->MainHeight = geometry.height();
    // FPrevWindowState covers a window that was maximised before it was minimised or hidden, where
    // isMaximized() alone may no longer tell.
    s->MaxState = isMaximized() || FPrevWindowState.testFlag(Qt::WindowMaximized);
}

// -- window state, tray and hot key

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // Minimising hides the window in the tray, when there is one to
        // bring it back from.
        if (FTray && QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(0, this, [this] {
                // Asked again because the hide is put off until the event loop runs, and the user
                // may have restored the window by then.
                if (isMinimized())
                    hide();
            });
        return;
    }
    // Only states other than minimised get this far, so the member holds the last one worth
    // returning to. RestoreFromTray() and StoreViewSettings() depend on that.
    FPrevWindowState = windowState();
}

void TfrmMain::ToggleVisible()
{
    // A minimised window still counts as visible in Qt, so it is tested separately and restored
    // instead of being hidden.
    if (isVisible() && !isMinimized()) {
        FPrevWindowState = windowState() & ~Qt::WindowMinimized;
        hide();
        return;
    }
    RestoreFromTray();
}

void TfrmMain::RestoreFromTray()
{
    FCapture->CloseCaptureWindows();
    // The minimised flag is taken out once more, so that the window cannot come back as an icon; a
    // maximised one returns maximised.
    Qt::WindowStates state = FPrevWindowState & ~Qt::WindowMinimized;
    show();
    setWindowState(state);
    raise();
    activateWindow();
}

// -- timers

void TfrmMain::OnSystemTimer()
{
    // ParseCheck() also runs on each step change. The tick, once a second, repeats the check when
    // no notification arrives and keeps the download status current.
    FRun->ParseCheck();
    FRun->DownloadStatus();
}

void TfrmMain::OnRepaintTimer()
{
    // Merges requests: fifty progress reports within one interval lead to a single repaint. The
    // flag is cleared before painting, and requests are taken up only while downloads run.
    if (FNeedRepaint && FStates.testFlag(ytsDownloading)) {
        FNeedRepaint = false;
        RepaintDownloads();
    }
}

void TfrmMain::RepaintDownloads()
{
    // Only asks for a new paint of the visible rows, which fetch their values from the model
    // again. No rows are announced as changed, so the list is not sorted again by it.
    FDownloadView->viewport()->update();
}

// -- status bar

void TfrmMain::SetPanel(int panel, const QString &value)
{
    // A number outside 0 to 5 is ignored, and Panel() answers an empty text for it. Only panel 5
    // gets a tool tip, as its text may be cut off.
    if (panel < 0 || panel >= 6)
        return;
    FPanels[panel]->setText(value);
    FPanels[panel]->setToolTip(panel == 5 ? value : QString());
}

QString TfrmMain::Panel(int panel) const
{
    return panel >= 0 && panel < 6 ? FPanels[panel]->text() : QString();
}

void TfrmMain::SetStates(TyaTaskStates states)
{
    // The way to change the states during normal work, as it also updates which actions are
    // enabled. Assigning FStates alone leaves them as they were.
    FStates = states;
    UpdateControlStates();
}

void TfrmMain::UpdateControlStates()
{
    FActions->UpdateControlStates(FStates);
}

// -- categories and the download list

int TfrmMain::CurrentGroupId() const
{
    return FFileController->Groups().CurId();
}

// Turns the focused tree node into a filter and refills the download list. No node gives the
// default filter; a fixed node filters by state only; a category filters by its own id and by the
// state of the fixed node above it. So category 7 below "Finished" shows the finished downloads of
// group 7.
void TfrmMain::FocusedCategoryChanged()
{
    if (FUpdating)
        return;
    TyaDownloadGroups &groups = FFileController->Groups();
    const QModelIndex node = FCategoryView->currentIndex();
    TyaDownloadFilter filter;
    int categoryId = -1;
    if (!node.isValid()) {
        groups.SelectedGroup = nullptr;
    } else if (!FCategoryModel->IsCategory(node)) {
        groups.SelectedGroup = FCategoryModel->GroupAt(node);
        filter.StateFilter = groups.SelectedGroup->GroupState;
    } else {
        groups.SelectedGroup = FCategoryModel->GroupAt(node);
        categoryId = groups.SelectedGroup->GroupId;
        filter.AnyGroup = false;
        filter.GroupId = categoryId;
        filter.StateFilter = FCategoryModel->RootGroupOf(node)->GroupState;
    }
    // Kept as id and state, with -1 for no category, because RebuildCategories() has to find the
    // node again after its index has become invalid.
    groups.FocusedGroupId = categoryId;
    groups.FocusedGroupState = filter.StateFilter;
    TyaWaitCursor wait;
    FDownloadModel->Refill(filter);
    const QHeaderView *header = FDownloadView->header();
    // A refilled list comes in the model's own order, so the sort shown in the header is applied
    // again. Section -1 means that no column is chosen.
    if (header->sortIndicatorSection() >= 0)
        FDownloadModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void TfrmMain::AppendDownloads()
{
    FDownloadModel->Append();
}

// Rebuilds the category tree and puts the focus back on the node that had it. The order matters:
// the stored id and state must survive the rebuild, the node is looked up afterwards, and the list
// is filled once at the end.
void TfrmMain::RebuildCategories()
{
    const bool updating = FUpdating;
    // While set, FocusedCategoryChanged() returns at once. Otherwise the current node lost in the
    // rebuild would overwrite the stored id and state before Find() can use them. The earlier
    // value is put back later, so a caller that had already set the flag keeps it.
    FUpdating = true;
    FCategoryModel->Rebuild();
    FCategoryView->expand(FCategoryModel->index(0, 0));
    TyaDownloadGroups &groups = FFileController->Groups();
    const QModelIndex node = FCategoryModel->Find(groups.FocusedGroupId, groups.FocusedGroupState);
    if (node.isValid()) {
        FCategoryView->setCurrentIndex(node);
        FCategoryView->expand(node.parent().isValid() ? node.parent() : node);
        groups.SelectedGroup = FCategoryModel->GroupAt(node);
    } else {
        FCategoryView->selectionModel()->clearCurrentIndex();
        FCategoryView->clearSelection();
    }
    FUpdating = updating;
    // The list for the restored node (or everything when none is focused).
    const int focusedId = groups.FocusedGroupId;
    const int focusedState = groups.FocusedGroupState;
    // Called by hand, since the signals sent above were ignored. If the caller itself had
    // FUpdating set, this returns without doing anything.
    FocusedCategoryChanged();
    // Without a node the call above has reset the stored focus to -1 and the default state. The
    // old values are put back, so a later rebuild can focus the group once it is in the tree
    // again.
    if (!node.isValid()) {
        groups.FocusedGroupId = focusedId;
        groups.FocusedGroupState = focusedState;
    }
}

// -- the data tree and the panes

void TfrmMain::AddDataItem(TyaCustomParserController *controller, TyaStringItem *item, bool live, bool logLine)
{
    if (!item)
        return;
    if (live && !FRun->Live())
        return;
    if (yGetSysSettings()->DisplayMode) {
        // An item is reported more than once on its way, so one already in the tree is only
        // refreshed and gets no second node.
        if (FDataModel->Contains(item)) {
            FDataModel->ItemChanged(item);
        } else {
            TyaStringItem *parentItem = item->ParentItem;
            // During a parse an item may not be linked to its parent yet. The helper then finds
            // the parent through the step and the parent's index; without a controller or outside
            // a parse the item is added as it is.
            if (!parentItem && live && controller && FStates.testFlag(ytsParsing))
                parentItem = FController->CtrlsHelper()->GetParentItemEx(controller, item->ParentIndex);
            FDataModel->AddItem(item, parentItem);
        }
    }
    if (!logLine)
        return;
    const QString itemText = yTrimText(item->Text);
    switch (item->ItemState()) {
    case ypsStarting:
        AddLogLine(text("rsPageWorking", "Working") + QLatin1Char(' ') + itemText);
        break;
    case ypsFinished:
        AddLogLine(text("rsPageDone", "Done") + QLatin1Char(' ') + itemText);
        break;
    // A failure writes two lines to the error pane, the item and then its reason, and none to the
    // log. States not listed here write nothing.
    case ypsFailed:
        AddErrorLine(text("rsPageError", "Error") + QLatin1Char(' ') + itemText);
        AddErrorLine(item->LastError);
        break;
    default:
        break;
    }
}

void TfrmMain::ClearDataTree()
{
    FDataModel->Clear();
    // Panel 5 shows the text of a node clicked in this tree, so it is emptied together with it.
    SetPanel(5, QString());
}

void TfrmMain::RebuildDataTree()
{
    // Cleared before the mode is tested, so switching the data list off also removes the nodes it
    // held.
    ClearDataTree();
    if (!yGetSysSettings()->DisplayMode)
        return;
    TyaCustomCtrlsHelper *helper = FController->CtrlsHelper();
    for (int step = 0; step < helper->Count(); ++step) {
        TyaCustomParserController *controller = helper->MadeController(step);
        // A step without a controller, or a controller without a list, is passed over and the
        // later steps are still added.
        const TyaStringList *list = controller ? controller->GetList() : nullptr;
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i)
            FDataModel->AddItem(list->Items(i), list->Items(i)->ParentItem);
    }
}

// Answers whether downloads can be written, and creates the folder as a side effect. The same bad
// folder is reported once: a second check stays silent unless alwaysTell is set, and a success
// clears the memory so that a later failure is told again.
bool TfrmMain::CheckOutputFolder(bool alwaysTell)
{
    const QString folder = OutputFolder();
    const QFileInfo info(folder);
    // mkpath() also succeeds when the path already exists, so its answer alone does not show that
    // the folder can be written to.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir() && QFileInfo(folder).isWritable()) {
        FOutputFolderWarned.clear();
        return true;
    }
    if (!alwaysTell && FOutputFolderWarned == folder)
        return false;
    FOutputFolderWarned = folder;
    const QString message =
        text("rsOutputFolderFailed", "The output folder cannot be created or written: %1").arg(QDir::toNativeSeparators(folder));
    AddErrorLine(message);
    FPages->setCurrentWidget(FOutputPage);
    FOutputPages->setCurrentWidget(FError);
    // Not from inside a notification handler: the box waits for the loop.
    QTimer::singleShot(0, this, [this, message] { yNotice(this, message, true); });
    return false;
}

void TfrmMain::SetProjectModified(bool modified)
{
    // Called for each download state change and each edit, so the title is rebuilt only when the
    // flag really changes.
    if (FProjectModified == modified)
        return;
    FProjectModified = modified;
    UpdateTitle();
}

void TfrmMain::UpdateTitle()
{
    const QString product = yGetAppInfo()->DisplayName().isEmpty() ? QStringLiteral("Trawlex") : yGetAppInfo()->DisplayName();
    // The constructor calls this before the project controller exists, hence the null test.
    // completeBaseName() drops only the last extension: "shop.eu.trwx" gives "shop.eu", shown as
    // "shop.eu*" while modified.
    const QString project = FFileController ? QFileInfo(FFileController->FileName()).completeBaseName() : QString();
    QString title = product;
    if (!project.isEmpty())
        title = project + (FProjectModified ? QStringLiteral("*") : QString()) + QStringLiteral(" \u2014 ") + product;
    setWindowTitle(title);
    // The tool tip begins with the window title, so it has to follow each change of it. The last
    // status is handed in again and stays the same.
    SetTrayStatus(FTrayStatus);
}

void TfrmMain::SetTrayStatus(const QString &status)
{
    FTrayStatus = status;
    if (FTray)
        FTray->setToolTip(status.isEmpty() ? windowTitle() : windowTitle() + QLatin1Char('\n') + status);
}

void TfrmMain::OnStartUrlsChanged()
{
    // Text put into the box by the program under FUpdating is not an edit and sets neither flag.
    if (FUpdating)
        return;
    FStartUrlsEdited = true;
    SetProjectModified(true);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FStartUrls && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Exactly Ctrl and nothing else: Ctrl+Shift+Tab goes on to the normal handling. Returning
        // true ends the event here, so the edit does not act on the same key as well.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            FStartUrls->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::AddLogLine(const QString &line)
{
    FLog->appendPlainText(line);
}

void TfrmMain::AddErrorLine(const QString &line)
{
    FError->appendPlainText(line);
}

void TfrmMain::OnDownloadError()
{
    const QString error = FDownloadController->LastError();
    // The error text has two parts around the first "#": "a.jpg#Timeout" gives the lines "Download
    // error a.jpg" and "Timeout". Later "#" characters stay in the second part, and a text without
    // one is not logged.
    const int hash = error.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    AddErrorLine(text("rsDownloadError", "Download error") + QLatin1Char(' ') + error.left(hash));
    AddErrorLine(error.mid(hash + 1));
}

void TfrmMain::DataNodeClicked(const QModelIndex &index)
{
    if (const TyaStringItem *item = FDataModel->ItemAt(index))
        SetPanel(5, item->Text);
}

void TfrmMain::CopyDataText()
{
    // Takes the text from the item and not from the tree, so the full text is copied whatever
    // display mode is set. Without a current node the clipboard keeps its content.
    if (const TyaStringItem *item = FDataModel->ItemAt(FDataView->currentIndex()))
        QApplication::clipboard()->setText(item->Text);
}

void TfrmMain::ShowDownloadMenu(const QPoint &pos)
{
    // The position of a scroll area's menu request is relative to its viewport, so the viewport
    // has to map it; mapping by the view would be off by frame and header. The other two menus do
    // the same.
    FActions->DownloadListMenu->popup(FDownloadView->viewport()->mapToGlobal(pos));
}

void TfrmMain::ShowCategoryMenu(const QPoint &pos)
{
    FActions->CategoryMenu->popup(FCategoryView->viewport()->mapToGlobal(pos));
}

void TfrmMain::ShowDataMenu(const QPoint &pos)
{
    FActions->DataListMenu->popup(FDataView->viewport()->mapToGlobal(pos));
}

QString TfrmMain::OutputFolder() const
{
    // Worked out on each call from the program-wide path and the project's own, so a change to
    // either counts from the next call on.
    return yCombineOutputPath(yGetSysSettings()->OutputPath, FFileController->OutputPath);
}

// -- dropped files

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Only tests that there are URLs, so a dragged web link is accepted too; dropEvent() then
    // sorts out what is a local file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // With no local file among the URLs the drop is not accepted and nothing is imported. In a
    // mixed drop the local files are used and the rest is ignored.
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    FLists->ImportFiles(files);
}
