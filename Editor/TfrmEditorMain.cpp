/*
 * Drives the main window of a rule editor: a rule tree on the left, file editors above a page area
 * in the centre, parameter lists on the right. Edits of the rule or the page schedule a records
 * run, whose result returns through OnRecords and marks regions in the page. Elements picked in
 * the page view go the other way and become conditions in the rule text. Construction order
 * matters: the layout needs settings and actions, and the wiring needs the widgets and runners.
 * FSettings is filled when the window hides and written by the destructor.
 */
#include "Editor/TfrmEditorMain.h"

#include "Editor/TfrmFindReplace.h"
#include "Editor/TyaArchiveCommands.h"
#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorActions.h"
#include "Editor/TyaFileTabs.h"
#include "Editor/TyaHtmlArea.h"
#include "Editor/TyaNameMarks.h"
#include "Editor/TyaPageView.h"
#include "Editor/TyaProblemsView.h"
#include "Editor/TyaRecordsRunner.h"
#include "Editor/TyaRecordsView.h"
#include "Editor/TyaRulePackages.h"
#include "Editor/TyaRuleTester.h"
#include "Editor/TyaWhyView.h"
#include "Editor/models/TyaParamListModel.h"
#include "Editor/models/TyaRecordsModel.h"
#include "Editor/models/TyaRuleTreeModel.h"
#include "Editor/yEditorLang.h"
#include "Editor/yLocalFiles.h"
#include "core/rules/yRuleFile.h"
#include "gui/yInputQuery.h"
#include "gui/yMessageBox.h"
#include "shared/TyaAppInfo.h"
#include "shared/TyaLanguageMaster.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Built-in sizes of the panels, used while the settings name none.
constexpr int kRuleListWidth = 230;
constexpr int kParamListWidth = 250;
constexpr int kHtmlAreaHeight = 280;
constexpr int kParamInfoHeight = 120;

// Zero and negative values count as unset: sizeOr(0, 230) gives 230, while sizeOr(300, 230) gives
// 300.
int sizeOr(int value, int builtIn)
{
    return value > 0 ? value : builtIn;
}

// Replaces the first %d and no other, so "[%d] text" with 3 becomes "[3] text". A translation
// without %d comes back unchanged.
QString formatCount(const QString &format, int count)
{
    QString text = format;
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(count));
    return text;
}

// The format with its "%s" filled in order.
QString formatTexts(QString format, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        // With fewer placeholders than values the surplus values are dropped, so a short
        // translation still gives a usable text.
        const qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        format.replace(at, 2, value);
        // The search goes on behind the value just put in, so a %s inside a name or path is not
        // taken for the next placeholder. "%s of %s" with "a%s" and "b" gives "a%s of b".
        from = at + value.size();
    }
    return format;
}

} // namespace

TfrmEditorMain::TfrmEditorMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmEditorMain"));
    // Read before anything is built, because the language, the font sizes, the address and the
    // panel sizes are all taken from FSettings further down.
    FSettings.Read();
    FBackupFile = FSettings.BackupFile;
    FLanguage = FSettings.Language;
    setAcceptDrops(true);
    FParamList.Load(TyaParamCatalogue::DefaultFile());
    TyaAppInfo *info = yGetAppInfo();
    // The settings' language wins over the application's own. It is loaded before the actions and
    // the layout, whose captions are fetched while they are built.
    yGetLanguageMaster()->Load(FLanguage.isEmpty() ? info->Language() : FLanguage);

    FActions = new TyaEditorActions(this);
    FActions->BuildMenus(menuBar());
    FTester = new TyaRuleTester(this);
    FRecordsRunner = new TyaRecordsRunner(this);
    // RuleEdited restarts this timer at each edit, so the name marks are applied once, 300 ms
    // after the last keystroke, and not for every character typed.
    FMarkTimer.setSingleShot(true);
    FMarkTimer.setInterval(300);
    BuildLayout();
    FArchiveCommands = new TyaArchiveCommands(this);
    // Needs FParamTabs from BuildLayout and the catalogue loaded above.
    BuildParamTabs();
    ConnectActions();
    ApplySettings();
    ApplyCaption();
    UpdatePathPanel();
}

// hideEvent only fills FSettings, and the write happens here. A window that was never hidden in
// the normal way has stored nothing yet, so that is made up for first.
TfrmEditorMain::~TfrmEditorMain()
{
    // Sizes are stored while the window still shows (hidden panels answer 0).
    if (!FSettingsStored)
        StoreSettings();
    FSettings.Write();
}

void TfrmEditorMain::hideEvent(QHideEvent *event)
{
    // Hiding by minimising is passed over, so FSettingsStored stays false and the values are taken
    // at a real hide or in the destructor.
    if (!isMinimized()) {
        StoreSettings();
        FSettingsStored = true;
    }
    QMainWindow::hideEvent(event);
}

void TfrmEditorMain::ApplyCaption()
{
    QString title = yGetAppInfo()->DisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Ruleforge");
    // The message boxes and name prompts of this window pass windowTitle() on, so this text heads
    // them too.
    setWindowTitle(title);
}

// ------------------------------------------------------------ layout

void TfrmEditorMain::BuildLayout()
{
    FRuleModel = new TyaRuleTreeModel(this);
    FRuleTreeView = new QTreeView(this);
    FRuleTreeView->setObjectName(QStringLiteral("RuleTree"));
    FRuleTreeView->setAccessibleName(yLang("rsRules", "Rules").remove(QLatin1Char('&')));
    FRuleTreeView->setModel(FRuleModel);
    FRuleTreeView->setHeaderHidden(true);
    FRuleTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy Qt builds the context menu from the widget's own actions, so the list added
    // below is the menu.
    FRuleTreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    FRuleTreeView->addActions(FActions->RuleTreeMenu());

    FFileTabs = new TyaFileTabs(this);
    FFileTabs->SetEditorFontSize(FSettings.EditorFontSize);
    FFileTabs->SetEditorActions(FActions->FileEditorMenu());
    FFileTabs->addAction(FActions->ReloadFile);

    FHtmlArea = new TyaHtmlArea(this);
    FHtmlArea->HtmlEditor()->SetFontSize(FSettings.HtmlFontSize);
    FHtmlArea->OutputEditor()->SetFontSize(FSettings.HtmlFontSize);
    // The menu takes in the area's reload action, so it can be asked for only after the area
    // exists.
    FHtmlArea->HtmlEditor()->addActions(FActions->HtmlTextMenu(FHtmlArea->ReloadAction()));
    FHtmlArea->OutputEditor()->addActions(FActions->OutputMenu());
    FHtmlArea->SetAddress(FSettings.LastUrl);
    // The views added from here on are kept as members because their tabs are later found by
    // widget, with setCurrentWidget and currentWidget. Their order can change without touching
    // that code.
    FWhyView = new TyaWhyView(this);
    FHtmlArea->AddView(FWhyView, yLang("rsWhyNotFiredTab", "Why"));
    FRecordsView = new TyaRecordsView(this);
    FHtmlArea->AddView(FRecordsView, yLang("rsRecordsTab", "Records"));
    FPageView = new TyaPageView(this);
    FHtmlArea->AddView(FPageView, yLang("rsPageViewTab", "Page"));
    FProblemsView = new TyaProblemsView(this);
    FHtmlArea->AddView(FProblemsView, yLang("rsProblemsTab", "Problems"));

    FCenterSplitter = new QSplitter(Qt::Vertical, this);
    FCenterSplitter->setObjectName(QStringLiteral("CenterSplitter"));
    FCenterSplitter->addWidget(FFileTabs);
    FCenterSplitter->addWidget(FHtmlArea);
    // The files take the extra height when the window grows, and the page area below keeps the
    // height it was given.
    FCenterSplitter->setStretchFactor(0, 1);
    FCenterSplitter->setChildrenCollapsible(false);

    FParamTabs = new QTabWidget(this);
    FParamTabs->setObjectName(QStringLiteral("ParamTabs"));
    FParamTabs->setDocumentMode(true);
    FParamInfo = new QPlainTextEdit(this);
    FParamInfo->setObjectName(QStringLiteral("ParamInfo"));
    FParamInfo->setAccessibleName(yLang("rsParam", "Param"));
    FParamInfo->setReadOnly(true);
    FRightSplitter = new QSplitter(Qt::Vertical, this);
    FRightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    FRightSplitter->addWidget(FParamTabs);
    FRightSplitter->addWidget(FParamInfo);
    FRightSplitter->setStretchFactor(0, 1);
    FRightSplitter->setChildrenCollapsible(false);
    // The right panel is the splitter itself under a second name: FRightPanel is shown and hidden,
    // FRightSplitter is asked for its sizes.
    FRightPanel = FRightSplitter;

    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    // The order of adding fixes the indexes that ApplySettings and StoreSettings rely on: 0 is the
    // tree, 1 the centre, 2 the right panel.
    FMainSplitter->addWidget(FRuleTreeView);
    FMainSplitter->addWidget(FCenterSplitter);
    FMainSplitter->addWidget(FRightPanel);
    FMainSplitter->setStretchFactor(1, 1);
    // A panel cannot be dragged down to nothing, which leaves its Show action as the way to hide
    // it and keeps the action's check mark true to what is seen.
    FMainSplitter->setChildrenCollapsible(false);
    setCentralWidget(FMainSplitter);

    FStatusNode = new QLabel(this);
    FStatusNode->setObjectName(QStringLiteral("StatusNode"));
    FStatusPath = new QLabel(this);
    FStatusPath->setObjectName(QStringLiteral("StatusPath"));
    FStatusPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 against 3 leaves the path about three quarters of the bar, as it is usually the
    // longer text.
    statusBar()->addWidget(FStatusNode, 1);
    statusBar()->addWidget(FStatusPath, 3);
}

void TfrmEditorMain::BuildParamTabs()
{
    const auto &tabs = FParamList.Tabs();
    // An empty catalogue still gives one tab. For that tab i is 0 with no entry behind it, so the
    // size check before the model and the i == 0 case of the title both keep tabs[0] from being
    // read.
    const int count = qMax(int(tabs.size()), 1);
    for (int i = 0; i < count; ++i) {
        auto *list = new QListView(FParamTabs);
        list->setObjectName(QStringLiteral("ParamList%1").arg(i));
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setDragEnabled(true);
        list->setDragDropMode(QAbstractItemView::DragOnly);
        if (i < int(tabs.size()))
            list->setModel(new TyaParamListModel(&tabs[size_t(i)].Items, list));
        // The first tab is called "Param" whatever its catalogue title.
        const QString title = i == 0 ? yLang("rsParam", "Param") : tabs[size_t(i)].Title;
        list->setAccessibleName(title);
        FParamTabs->addTab(list, title);
        connect(list, &QListView::clicked, this, &TfrmEditorMain::ShowParamHelp);
        // activated covers the keyboard. Where the platform activates on a mouse click as well,
        // ShowParamHelp runs twice and merely sets the same text again.
        connect(list, &QListView::activated, this, &TfrmEditorMain::ShowParamHelp);
        connect(list, &QListView::doubleClicked, this, &TfrmEditorMain::InsertParam);
        auto *copyName = new QAction(list);
        copyName->setShortcut(QKeySequence::Copy);
        // Ties the copy key to the list that has the focus. With a window-wide context the equal
        // shortcuts of several lists would be ambiguous and none of them would fire.
        copyName->setShortcutContext(Qt::WidgetShortcut);
        connect(copyName, &QAction::triggered, this, &TfrmEditorMain::CopyParamName);
        list->addAction(copyName);
    }
}

void TfrmEditorMain::ApplySettings()
{
    FActions->AutoBackup->setChecked(FBackupFile);
    FActions->ShowRules->setChecked(FSettings.RuleListShow);
    FActions->ShowParams->setChecked(FSettings.ParamListShow);
    FActions->ShowHtml->setChecked(FSettings.HtmlAreaShow);
    // Set directly as well as through the actions: setChecked sends toggled only on a change, so
    // an action already in the wanted state would leave its panel as it was.
    FRuleTreeView->setVisible(FSettings.RuleListShow);
    FRightPanel->setVisible(FSettings.ParamListShow);
    FHtmlArea->setVisible(FSettings.HtmlAreaShow);

    // Without a primary screen an area of 1280 by 800 is assumed, so that the sizes below can
    // still be worked out.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1280, 800);
    // A stored width of 200 or less is treated as unset. Then 1200 is used, or the screen's width
    // if that is smaller: 1024 on a screen 1024 wide.
    const int width = FSettings.Width > 200 ? FSettings.Width : qMin(1200, screen.width());
    const int height = FSettings.Height > 150 ? FSettings.Height : qMin(800, screen.height());
    resize(width, height);
    // The stored place is used only if the window would overlap the free area of the primary
    // screen. Otherwise the system places it, so a window cannot open where nobody can reach it.
    if (FSettings.Left >= 0 && FSettings.Top >= 0 && screen.intersects(QRect(FSettings.Left, FSettings.Top, width, height)))
        move(FSettings.Left, FSettings.Top);
    // Added after the size and place are set, so these remain the normal geometry the window
    // returns to when it is restored.
    if (FSettings.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    const int left = sizeOr(FSettings.RuleListWidth, kRuleListWidth);
    const int right = sizeOr(FSettings.ParamListWidth, kParamListWidth);
    // The centre gets what the two sides leave, but no less than 200: a width of 1200 with the
    // built-in panels gives 230, 720 and 250. QSplitter scales the numbers to its real size, so
    // they need not add up exactly.
    FMainSplitter->setSizes({left, qMax(width - left - right, 200), right});
    const int html = sizeOr(FSettings.HtmlAreaHeight, kHtmlAreaHeight);
    // With a height of 800 and the built-in 280 the files get 520. Menu and status bar are not
    // subtracted, which the splitter's scaling evens out.
    FCenterSplitter->setSizes({qMax(height - html, 150), html});
    const int info = sizeOr(FSettings.ParamInfoHeight, kParamInfoHeight);
    FRightSplitter->setSizes({qMax(height - info, 150), info});
}

void TfrmEditorMain::StoreSettings()
{
    const QList<int> main = FMainSplitter->sizes();
    // isVisibleTo(this) asks whether the panel would show if the window did, so it still answers
    // true for a switched-on panel while the window is hiding. A hidden panel keeps its earlier
    // width in FSettings, because its size of 0 would wipe that out.
    if (FRuleTreeView->isVisibleTo(this) && main.value(0) > 0)
        FSettings.RuleListWidth = main.value(0);
    if (FRightPanel->isVisibleTo(this) && main.value(2) > 0)
        FSettings.ParamListWidth = main.value(2);
    if (FHtmlArea->isVisibleTo(this) && FCenterSplitter->sizes().value(1) > 0)
        FSettings.HtmlAreaHeight = FCenterSplitter->sizes().value(1);
    if (FRightPanel->isVisibleTo(this) && FRightSplitter->sizes().value(1) > 0)
        FSettings.ParamInfoHeight = FRightSplitter->sizes().value(1);
    // The show flags come from the actions, not from the panels, so they do not depend on the
    // window being visible at this moment.
    FSettings.RuleListShow = FActions->ShowRules->isChecked();
    FSettings.ParamListShow = FActions->ShowParams->isChecked();
    FSettings.HtmlAreaShow = FActions->ShowHtml->isChecked();
    FSettings.BackupFile = FBackupFile;
    FSettings.LastUrl = FHtmlArea->Address();
    FSettings.EditorFontSize = FFileTabs->EditorFontSize();
    FSettings.HtmlFontSize = FHtmlArea->HtmlEditor()->FontSize();
    FSettings.Maximized = isMaximized();
    // The geometry of a maximised or minimised window is not the one to return to, so the last
    // normal values stay in FSettings.
    if (!isMaximized() && !isMinimized()) {
        FSettings.Left = x();
        FSettings.Top = y();
        FSettings.Width = width();
        FSettings.Height = height();
    }
}

// ------------------------------------------------------------ wiring

void TfrmEditorMain::ConnectActions()
{
    TyaEditorActions *a = FActions;
    connect(a->Save, &QAction::triggered, this, &TfrmEditorMain::SaveFile);
    connect(a->ReloadFile, &QAction::triggered, this, [this] {
        FFileTabs->ReloadActive();
        UpdatePathPanel();
    });
    connect(a->Close, &QAction::triggered, this, [this] {
        TyaCodeEditor *editor = FFileTabs->ActiveEditor();
        // Index 0 is left out of the question, here and in CloseAll below, whose loop starts at 1.
        if (FFileTabs->CurFileIndex() > 0 && editor && editor->isModified()
            && !Confirm(yLang("rsAskForCloseModified", "The file has unsaved changes. Close it anyway?")))
            return;
        FFileTabs->CloseActive();
    });
    connect(a->CloseAll, &QAction::triggered, this, [this] {
        // One question stands for all modified files: the first one found asks, a refusal leaves
        // everything open, and the break keeps the others from asking again.
        for (int i = 1; i < FFileTabs->count(); ++i)
            if (FFileTabs->EditorAt(i)->isModified()) {
                if (!Confirm(yLang("rsAskForCloseModified", "The file has unsaved changes. Close it anyway?")))
                    return;
                break;
            }
        FFileTabs->CloseAll();
    });
    // Hands the file to the program the system has registered for it. It does not open another tab
    // here.
    connect(a->Open, &QAction::triggered, this, [this] {
        if (!FFileTabs->ActivePath().isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(FFileTabs->ActivePath()));
    });
    connect(a->OpenFolder, &QAction::triggered, this, [this] {
        if (!FFileTabs->ActivePath().isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FFileTabs->ActivePath()).absolutePath()));
    });
    connect(a->Exit, &QAction::triggered, this, &QWidget::close);

    connect(a->Undo, &QAction::triggered, this, [this] { EditCommand("undo"); });
    connect(a->Cut, &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(a->Copy, &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(a->Paste, &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(a->Delete, &QAction::triggered, this, [this] { EditCommand("delete"); });
    connect(a->SelectAll, &QAction::triggered, this, [this] { EditCommand("selectAll"); });
    connect(a->Find, &QAction::triggered, this, [this] { StartFind(false); });
    connect(a->Replace, &QAction::triggered, this, [this] { StartFind(true); });
    connect(a->FindAgain, &QAction::triggered, this, &TfrmEditorMain::FindAgain);

    connect(a->ReloadRules, &QAction::triggered, this, &TfrmEditorMain::LoadRuleTree);
    connect(a->AddRule, &QAction::triggered, this, &TfrmEditorMain::AddRule);
    connect(a->CopyRule, &QAction::triggered, this, &TfrmEditorMain::CopyRule);
    connect(a->DeleteRule, &QAction::triggered, this, &TfrmEditorMain::DeleteRule);
    connect(a->AddItem, &QAction::triggered, this, &TfrmEditorMain::AddItem);
    connect(a->DeleteItem, &QAction::triggered, this, &TfrmEditorMain::DeleteItem);
    connect(a->Rename, &QAction::triggered, this, &TfrmEditorMain::RenameItem);
    // Changes the member only. SaveFile uses it from the next save on, and StoreSettings carries
    // it into FSettings.
    connect(a->AutoBackup, &QAction::toggled, this, [this](bool on) { FBackupFile = on; });

    connect(a->ShowRules, &QAction::toggled, FRuleTreeView, &QWidget::setVisible);
    connect(a->ShowParams, &QAction::toggled, FRightPanel, &QWidget::setVisible);
    connect(a->ShowHtml, &QAction::toggled, FHtmlArea, &QWidget::setVisible);
    connect(a->HomePage, &QAction::triggered, this, [] {
        const QString page = yGetAppInfo()->HomePage();
        if (!page.isEmpty())
            QDesktopServices::openUrl(QUrl::fromUserInput(page));
    });

    connect(a->TestRule, &QAction::triggered, this, &TfrmEditorMain::TestRule);
    connect(a->WhyNotFired, &QAction::triggered, this, [this] {
        const QString ruleText = FFileTabs->ActiveEditor() ? FFileTabs->ActiveEditor()->text() : QString();
        const qsizetype caret = FHtmlArea->HtmlEditor()->CaretOffset();
        // With the caret still at the page's start, the closest miss of a
        // rule that finds nothing is the token worth explaining.
        if (caret == 0 && FMissToken > 0)
            FWhyView->ExplainToken(ruleText, FFileTabs->ActivePath(), RuleKindOf(FFileTabs->ActivePath()),
                                   FHtmlArea->HtmlEditor()->text(), FMissToken);
        else
            FWhyView->Explain(ruleText, FFileTabs->ActivePath(), RuleKindOf(FFileTabs->ActivePath()),
                              FHtmlArea->HtmlEditor()->text(), caret);
        FHtmlArea->Tabs()->setCurrentWidget(FWhyView);
    });
    // F6 goes to the address, as in a browser.
    auto *toAddress = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(toAddress, &QShortcut::activated, this, [this] {
        FHtmlArea->AddressBox()->setFocus(Qt::ShortcutFocusReason);
        FHtmlArea->AddressBox()->selectAll();
    });
    connect(FWhyView, &TyaWhyView::GotoOffset, FHtmlArea, &TyaHtmlArea::GotoOffset);

    connect(FRuleTreeView, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { OpenNode(FRuleModel->NodeOf(index)); });
    connect(FRuleTreeView, &QTreeView::activated, this,
            [this](const QModelIndex &index) { OpenNode(FRuleModel->NodeOf(index)); });
    connect(FFileTabs, &QTabWidget::currentChanged, this, &TfrmEditorMain::UpdatePathPanel);
    connect(FFileTabs, &TyaFileTabs::FilesDropped, this, &TfrmEditorMain::OpenFiles);
    // The editor that last had the focus is remembered because the find dialog takes the focus
    // away. SearchTarget reads it afterwards.
    connect(FFileTabs, &TyaFileTabs::EditorFocused, this, [this](TyaCodeEditor *editor) { FLastEditor = editor; });
    connect(FHtmlArea->HtmlEditor(), &TyaCodeEditor::FocusGained, this,
            [this] { FLastEditor = FHtmlArea->HtmlEditor(); });
    connect(FHtmlArea->OutputEditor(), &TyaCodeEditor::FocusGained, this,
            [this] { FLastEditor = FHtmlArea->OutputEditor(); });
    connect(FHtmlArea->HtmlEditor(), &TyaCodeEditor::FilesDropped, this, &TfrmEditorMain::OpenFiles);
    connect(FHtmlArea, &TyaHtmlArea::LoadFailed, this, [this](const QString &, const QString &message) {
        QMessageBox::critical(this, windowTitle(), message);
    });

    connect(a->CheckRules, &QAction::triggered, this, &TfrmEditorMain::CheckRules);
    connect(FProblemsView, &TyaProblemsView::GotoLine, this, [this](const QString &file, int line) {
        OpenFiles({file});
        if (TyaCodeEditor *editor = FFileTabs->ActiveEditor()) {
            // The line without its break, so the caret stays on it.
            QString text = editor->text(line);
            while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            editor->setSelection(line, 0, line, int(text.toUtf8().size()));
            editor->ensureLineVisible(line);
            editor->setFocus();
        }
    });

    // Live records: every edit of the rule or the page runs it again.
    connect(FFileTabs, &QTabWidget::currentChanged, this, [this] {
        // An editor is hooked up when its tab becomes current. UniqueConnection keeps one that was
        // current before from being connected again, which would run RuleEdited several times per
        // keystroke.
        if (TyaCodeEditor *editor = FFileTabs->ActiveEditor())
            connect(editor, &QsciScintilla::textChanged, this, &TfrmEditorMain::RuleEdited, Qt::UniqueConnection);
        // Changing the tab counts as an edit, since the records shown belong to the rule that was
        // active before.
        RuleEdited();
    });
    // The tab already current sends no currentChanged for the connection just made, so its editor
    // is hooked up here.
    if (TyaCodeEditor *editor = FFileTabs->ActiveEditor())
        connect(editor, &QsciScintilla::textChanged, this, &TfrmEditorMain::RuleEdited, Qt::UniqueConnection);
    connect(FHtmlArea->HtmlEditor(), &QsciScintilla::textChanged, this, [this] {
        // An edit shifts the offsets in the page. The map built from the old text is out of date,
        // and the picks are token indexes into that map, so both are dropped before the records
        // are refreshed.
        FPageMapBuilt = false;
        FPicks.clear();
        RefreshRecords();
    });
    connect(&FMarkTimer, &QTimer::timeout, this, [this] {
        if (TyaCodeEditor *editor = FFileTabs->ActiveEditor())
            if (QFileInfo(FFileTabs->ActivePath()).fileName().compare(QLatin1String("Rules.ini"),
                                                                       Qt::CaseInsensitive) != 0)
                TyaNameMarks::Apply(*editor);
    });
    connect(FRecordsRunner, &TyaRecordsRunner::Started, FRecordsView, &TyaRecordsView::ShowRunning);
    connect(FRecordsRunner, &TyaRecordsRunner::Finished, this, &TfrmEditorMain::OnRecords);
    connect(FRecordsView, &TyaRecordsView::RowClicked, this, [this](int, const QStringList &texts) {
        const QString html = FHtmlArea->HtmlEditor()->text();
        // The texts of the row are tried in turn and the first one found in the page is selected.
        // Blank ones are skipped, because an empty string would be found at offset 0.
        for (const QString &text : texts) {
            QString wanted = text.trimmed();
            if (wanted.isEmpty())
                continue;
            qsizetype at = html.indexOf(wanted);
            // A link the run made absolute stands in the page as written.
            if (at < 0) {
                const QUrl url(wanted);
                if (url.isValid() && !url.host().isEmpty()) {
                    // Scheme and host are cut off: path /a/b with query x=1 is looked up as
                    // /a/b?x=1. A URL that is nothing but a host leaves an empty string, which
                    // must not be searched for as it would match at the very start.
                    wanted = url.path() + (url.hasQuery() ? QLatin1Char('?') + url.query() : QString());
                    at = wanted.isEmpty() ? -1 : html.indexOf(wanted);
                }
            }
            if (at >= 0) {
                SelectInPage(at, at + wanted.size());
                return;
            }
        }
    });
    connect(FRecordsView, &TyaRecordsView::MissActivated, this, [this](int token) {
        FWhyView->ExplainToken(FFileTabs->ActiveEditor() ? FFileTabs->ActiveEditor()->text() : QString(),
                               FFileTabs->ActivePath(), RuleKindOf(FFileTabs->ActivePath()),
                               FHtmlArea->HtmlEditor()->text(), token);
        FHtmlArea->Tabs()->setCurrentWidget(FWhyView);
    });
    // The page is drawn when its tab comes to the front. The PageLoaded handler below covers the
    // other case, a new page arriving while the tab is already in front.
    connect(FHtmlArea->Tabs(), &QTabWidget::currentChanged, this, [this] {
        if (FHtmlArea->Tabs()->currentWidget() == FPageView)
            ShowPageView();
    });
    connect(FHtmlArea, &TyaHtmlArea::PageLoaded, this, [this] {
        if (FHtmlArea->Tabs()->currentWidget() == FPageView)
            ShowPageView();
    });
    connect(FPageView, &TyaPageView::ElementPicked, this, &TfrmEditorMain::PickElement);
    connect(FPageView, &TyaPageView::OfferChosen, this, [this](const QStringList &lines) { UseConditions(lines); });
    connect(FPageView, &TyaPageView::PicksCleared, this, [this] { FPicks.clear(); });

    connect(FTester, &TyaRuleTester::LinesReported, FHtmlArea, &TyaHtmlArea::AppendOutput);
    connect(FTester, &TyaRuleTester::Finished, this, [this] {
        // Takes back the busy cursor set in TestRule. Qt keeps override cursors on a stack, so
        // each one set needs exactly one restore.
        QApplication::restoreOverrideCursor();
        // Writes the misses if the records run is through by now. If it is still busy this does
        // nothing, and OnRecords appends them later.
        AppendMissesToOutput();
        FHtmlArea->OutputDone();
    });
}

// ------------------------------------------------------------ window events

void TfrmEditorMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times, but the tree is loaded at the first show only. Later
    // reloads come from the Reload action and the package commands.
    if (!FDataLoaded) {
        FDataLoaded = true;
        LoadRuleTree();
        FRuleTreeView->setFocus();
    }
}

void TfrmEditorMain::closeEvent(QCloseEvent *event)
{
    bool modified = false;
    // Looks at every tab, index 0 included, unlike the questions asked when closing files.
    // Refusing to exit ignores the event, which keeps the window open.
    for (int i = 0; i < FFileTabs->count(); ++i)
        modified = modified || FFileTabs->EditorAt(i)->isModified();
    if (modified && !Confirm(yLang("rsAskForExit", "Confirm to exit?"))) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmEditorMain::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without local files is not accepted, so Qt shows it as refused and sends no drop for
    // it.
    if (!yLocalFilesOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmEditorMain::dropEvent(QDropEvent *event)
{
    const QStringList files = yLocalFilesOf(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    OpenFiles(files);
}

// ------------------------------------------------------------ tree and files

void TfrmEditorMain::LoadRuleTree()
{
    FRuleModel->Reload();
    FRuleTreeView->expandAll();
    FRuleTreeView->scrollToTop();
}

TyaRuleNode *TfrmEditorMain::SelectedNode() const
{
    return FRuleModel->NodeOf(FRuleTreeView->currentIndex());
}

TyaRuleNode *TfrmEditorMain::SelectedPackage() const
{
    TyaRuleNode *node = SelectedNode();
    return node ? node->PackageNode() : nullptr;
}

bool TfrmEditorMain::SelectNodeOfFile(const QString &path)
{
    // Canonical paths make different spellings of one file equal, such as a/../b.ini and b.ini,
    // and they resolve symbolic links.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    TyaRuleNode *root = FRuleModel->Tree().Root();
    for (int p = 0; p < root->ChildCount(); ++p) {
        TyaRuleNode *package = root->Child(p);
        // Two levels below the root are searched. The package's own file comes before its steps,
        // so the rule set selects the package node.
        QList<TyaRuleNode *> nodes{package};
        for (int s = 0; s < package->ChildCount(); ++s)
            nodes.append(package->Child(s));
        for (TyaRuleNode *node : nodes)
            if (QFileInfo(node->File()).canonicalFilePath() == wanted) {
                // Selects the node without opening its file, since OpenNode hangs on clicked and
                // activated, which a change made in code does not send.
                FRuleTreeView->setCurrentIndex(FRuleModel->IndexOf(node));
                return true;
            }
    }
    return false;
}

void TfrmEditorMain::OpenNode(TyaRuleNode *node)
{
    if (!node)
        return;
    // The root names no file: nothing to open.
    if (node->NodeKind() == TyaRuleNode::Root) {
        ShowStatus(node->Name(), QString());
        return;
    }
    const TyaFileTabs::OpenResult result = FFileTabs->OpenFile(node->Name(), node->File());
    // A missing file is told in the status bar with its path, not in a message box, so clicking
    // through the tree is not interrupted.
    if (result == TyaFileTabs::OpenResult::Missing)
        ShowStatus(yLang("rsFileNotExists", "The file does not exists."), node->File());
    else
        ShowStatus(node->Name(), node->File());
}

void TfrmEditorMain::OpenFiles(const QStringList &paths)
{
    // Folders and paths that no longer exist are passed over without a message, and the remaining
    // files are still opened.
    for (const QString &path : paths)
        if (QFileInfo(path).isFile())
            FFileTabs->OpenFile(QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath());
    UpdatePathPanel();
}

void TfrmEditorMain::SaveFile()
{
    if (!FFileTabs->SaveActive(FBackupFile))
        yNotice(this, yLang("rsSaveFailed", "The file could not be saved.") + QLatin1Char('\n') + FFileTabs->ActivePath(),
                true, windowTitle());
}

void TfrmEditorMain::ShowStatus(const QString &node, const QString &path)
{
    FStatusNode->setText(node);
    FStatusPath->setText(path);
}

QString TfrmEditorMain::StatusText() const
{
    return FStatusNode->text();
}

int TfrmEditorMain::CurFileIndex() const
{
    return FFileTabs->CurFileIndex();
}

void TfrmEditorMain::UpdatePathPanel()
{
    FStatusPath->setText(FFileTabs->ActivePath());
}

// ------------------------------------------------------------ package commands

bool TfrmEditorMain::Confirm(const QString &text)
{
    return yConfirm(this, text, false, windowTitle());
}

void TfrmEditorMain::Notice(const QString &text)
{
    yNotice(this, text, false, windowTitle());
}

// Uses name for the answer whether or not it is confirmed, so callers must look at the result
// first. True means only that the prompt was accepted: the trimmed name can be empty, and judging
// it is left to TyaRulePackages.
bool TfrmEditorMain::AskName(const QString &defaultName, QString &name)
{
    name = defaultName;
    const bool ok = yInputQuery(this, windowTitle(), yLang("rsInputNameHint", "Input name:"), name);
    name = name.trimmed();
    return ok;
}

// Turns a result of TyaRulePackages into a yes or no for the caller. Success stays silent, Exists
// and Invalid have their own texts, and any other value gets the general failure message.
bool TfrmEditorMain::ReportPackageResult(int result)
{
    switch (result) {
    case TyaRulePackages::Done:
        return true;
    case TyaRulePackages::Exists:
        Notice(yLang("rsRuleExistsHint", "The rule has already exists."));
        break;
    case TyaRulePackages::Invalid:
        Notice(yLang("rsInvalidNameHint", "The name cannot be used for a rule."));
        break;
    default:
        Notice(yLang("rsFileOperationFailed", "The files could not be changed."));
        break;
    }
    return false;
}

void TfrmEditorMain::AfterPackageChange()
{
    // The tree is reloaded first, so RuleKindOf and the callers' SelectNodeOfFile work on the
    // changed packages when the tabs are read again below.
    LoadRuleTree();
    // Open files changed by the command are read again, unless they hold
    // edits of their own (those win when saved).
    for (int i = FFileTabs->count() - 1; i >= 0; --i) {
        TyaCodeEditor *editor = FFileTabs->EditorAt(i);
        if (editor->isModified())
            continue;
        const int current = FFileTabs->currentIndex();
        // ReloadActive works on the current tab, so each unmodified tab is made current for a
        // moment. Every real switch sends currentChanged, and with it the path panel and the
        // records are refreshed as well.
        FFileTabs->setCurrentIndex(i);
        FFileTabs->ReloadActive();
        // Counting down and clamping here allow for a reload that takes its tab away. With 4 tabs
        // and the last one current, index 3, one loss leaves a count of 3, and qMin(3, 2) returns
        // to tab 2.
        FFileTabs->setCurrentIndex(qMin(current, FFileTabs->count() - 1));
    }
    UpdatePathPanel();
}

void TfrmEditorMain::AddRule()
{
    QString name;
    if (!AskName(yLang("rsNewItemName", "Untitled"), name))
        return;
    QString ruleSet;
    // ruleSet receives the path of the new rule set. The tree has to be reloaded before that path
    // can be selected, as the new node does not exist in it earlier.
    if (ReportPackageResult(TyaRulePackages::AddRule(name, &ruleSet))) {
        AfterPackageChange();
        SelectNodeOfFile(ruleSet);
    }
}

void TfrmEditorMain::CopyRule()
{
    TyaRuleNode *package = SelectedPackage();
    if (!package)
        return;
    QString name;
    if (!AskName(package->Name() + QStringLiteral("-1"), name))
        return;
    // The list handed over holds the step files the tree knows for this package, not whatever else
    // lies in the folder.
    QStringList files;
    for (int i = 0; i < package->ChildCount(); ++i)
        files.append(package->Child(i)->File());
    QString ruleSet;
    if (ReportPackageResult(TyaRulePackages::CopyRule(package->File(), files, name, &ruleSet))) {
        AfterPackageChange();
        SelectNodeOfFile(ruleSet);
    }
}

void TfrmEditorMain::DeleteRule()
{
    TyaRuleNode *package = SelectedPackage();
    if (!package || !Confirm(yLang("rsAskForDelete", "Confirm to delete?") + QLatin1Char('\n') +
                             formatTexts(yLang("rsDeletePackageFmt", "The rule package %s with its folder %s"),
                                         {package->Name(), QFileInfo(package->File()).absolutePath()})))
        return;
    // The result is not needed here, because the user has already been told of a failure. The tree
    // is reloaded in either case, since a failed deletion may have removed some of the files.
    ReportPackageResult(TyaRulePackages::DeleteRule(package->File()));
    AfterPackageChange();
}

void TfrmEditorMain::AddItem()
{
    TyaRuleNode *package = SelectedPackage();
    if (!package)
        return;
    QString name;
    if (!AskName(yLang("rsNewItemName", "Untitled"), name))
        return;
    // Copied before the change: AfterPackageChange reloads the tree, and package is not used after
    // that.
    const QString ruleSet = package->File();
    if (ReportPackageResult(TyaRulePackages::AddItem(ruleSet, name))) {
        AfterPackageChange();
        SelectNodeOfFile(QFileInfo(ruleSet).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".ini"));
    }
}

void TfrmEditorMain::DeleteItem()
{
    TyaRuleNode *step = SelectedNode();
    // Only a step can be deleted here. With the root or a package selected the command does
    // nothing and asks nothing.
    if (!step || step->NodeKind() != TyaRuleNode::Step ||
        !Confirm(yLang("rsAskForDelete", "Confirm to delete?") + QLatin1Char('\n') +
                 formatTexts(yLang("rsDeleteStepFmt", "The step %s of %s with its file %s"),
                             {step->Name(), step->Parent()->Name(), step->File()})))
        return;
    // The parent's path is taken while the node is still there. After the reload the step is gone,
    // so the selection goes to its package instead.
    const QString ruleSet = step->Parent()->File();
    ReportPackageResult(TyaRulePackages::DeleteItem(ruleSet, step->Name()));
    AfterPackageChange();
    SelectNodeOfFile(ruleSet);
}

void TfrmEditorMain::RenameItem()
{
    TyaRuleNode *step = SelectedNode();
    if (!step || step->NodeKind() != TyaRuleNode::Step)
        return;
    QString name;
    // Confirming the unchanged name is treated like cancelling, so it does not end in a message
    // that the name already exists.
    if (!AskName(step->Name(), name) || name == step->Name())
        return;
    const QString ruleSet = step->Parent()->File();
    const QString file = step->File();
    if (ReportPackageResult(TyaRulePackages::RenameItem(ruleSet, step->Name(), name))) {
        FFileTabs->RenameFile(file, name);
        AfterPackageChange();
        // The step is found again under the path it had before, so this counts on a rename that
        // changes the step's name and leaves its file where it was.
        SelectNodeOfFile(file);
    }
}

// ------------------------------------------------------------ find and replace

TyaCodeEditor *TfrmEditorMain::SearchTarget() const
{
    // The last focused editor counts only while it can be seen. One in a background tab or a
    // hidden page area would be searched without the user seeing the hit, so the active file takes
    // its place.
    if (FLastEditor && FLastEditor->isVisible())
        return FLastEditor;
    return FFileTabs->ActiveEditor();
}

void TfrmEditorMain::StartFind(bool replace)
{
    TyaCodeEditor *target = SearchTarget();
    if (!target)
        return;
    // A read-only editor, such as one showing output, can be searched but not changed, so the
    // request falls back to a plain find.
    if (replace && target->isReadOnly())
        replace = false;
    // The target is fixed when the dialog starts. DoFind and DoReplace then keep working on this
    // editor while the focus is in the dialog.
    FSearchEditor = target;
    // The dialog is made at first use and kept, so its signals are connected once. Connecting on
    // each start would run every search several times.
    if (!FFindDialog) {
        FFindDialog = new TfrmFindReplace(this);
        connect(FFindDialog, &TfrmFindReplace::FindRequested, this, &TfrmEditorMain::DoFind);
        connect(FFindDialog, &TfrmFindReplace::ReplaceRequested, this, &TfrmEditorMain::DoReplace);
    }
    FFindDialog->Start(replace, target->selectedText());
}

void TfrmEditorMain::DoFind()
{
    FLastSearch = FFindDialog->Options();
    // FSearchEditor reads as null once its editor is deleted, for example with its tab, and then a
    // target is chosen anew. The dialog can therefore stay open while files are closed.
    TyaCodeEditor *target = FSearchEditor ? FSearchEditor.data() : SearchTarget();
    if (target && !TyaSearch::FindNext(*target, FLastSearch))
        Notice(yLang("rsTextNotFound", "Text not found."));
}

void TfrmEditorMain::DoReplace(bool all)
{
    FLastSearch = FFindDialog->Options();
    TyaCodeEditor *target = FSearchEditor ? FSearchEditor.data() : SearchTarget();
    if (!target)
        return;
    const int count = TyaSearch::Replace(*target, FLastSearch, all);
    // A single replacement gives no message, whether or not something was found. Replace all
    // reports its count.
    if (!all)
        return;
    if (count > 0)
        Notice(formatCount(yLang("rsTextReplacedFmt", "[%d] text has been replaced."), count));
    else
        Notice(yLang("rsTextNotFound", "Text not found."));
}

void TfrmEditorMain::FindAgain()
{
    TyaCodeEditor *target = SearchTarget();
    if (!target)
        return;
    // With no earlier search text there is nothing to repeat, so the find dialog opens instead.
    if (FLastSearch.Text.isEmpty()) {
        StartFind(false);
        return;
    }
    // An open find dialog follows to this editor too, since its next search reads the same member.
    FSearchEditor = target;
    if (!TyaSearch::FindNext(*target, FLastSearch))
        Notice(yLang("rsTextNotFound", "Text not found."));
}

// Sends the command to the widget that has the focus, so one menu entry serves code editors, input
// lines and plain text views. invokeMethod looks the slot up by name at run time: the strings
// passed in ConnectActions must match slots of these classes, and a name that does not match has
// no effect. "delete" is no slot in any of them and is mapped by hand.
void TfrmEditorMain::EditCommand(const char *slot)
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *editor = qobject_cast<QsciScintilla *>(focus)) {
        if (qstrcmp(slot, "delete") == 0)
            editor->removeSelectedText();
        else
            QMetaObject::invokeMethod(editor, slot);
    } else if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (qstrcmp(slot, "delete") == 0)
            line->del();
        else
            QMetaObject::invokeMethod(line, slot);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        if (qstrcmp(slot, "delete") != 0)
            QMetaObject::invokeMethod(plain, slot);
    }
}

// ------------------------------------------------------------ parameters

void TfrmEditorMain::ShowParamHelp(const QModelIndex &index)
{
    auto *model = qobject_cast<const TyaParamListModel *>(index.model());
    const TyaNTItem *item = model ? model->ItemOf(index) : nullptr;
    // An index without an item empties the panel, so the help of an earlier choice is not left
    // standing.
    FParamInfo->setPlainText(item ? item->FItemDisplay : QString());
}

void TfrmEditorMain::InsertParam(const QModelIndex &index)
{
    auto *model = qobject_cast<const TyaParamListModel *>(index.model());
    const TyaNTItem *item = model ? model->ItemOf(index) : nullptr;
    TyaCodeEditor *editor = FFileTabs->ActiveEditor();
    if (!item || !editor)
        return;
    // insert leaves the caret in front of the new text. The jump below adds the length in UTF-8
    // bytes, because Scintilla counts positions in bytes: a text containing one "é" is one byte
    // longer than its number of characters.
    editor->insert(item->FItemText);
    // The caret goes behind the inserted text.
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                          static_cast<unsigned long>(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)
                                                     + item->FItemText.toUtf8().size()));
    editor->setFocus();
}

void TfrmEditorMain::CopyParamName()
{
    // The shortcut fires only in the list that has the focus, and that list is in the current tab,
    // so the sender need not be known.
    auto *list = qobject_cast<QListView *>(FParamTabs->currentWidget());
    if (!list)
        return;
    auto *model = qobject_cast<const TyaParamListModel *>(list->model());
    const TyaNTItem *item = model ? model->ItemOf(list->currentIndex()) : nullptr;
    if (item)
        QApplication::clipboard()->setText(item->FItemName);
}

// ------------------------------------------------------------ testing

QString TfrmEditorMain::RuleKindOf(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    // A step known to the tree gives its name and its rule set: step list of r/Rules.ini becomes
    // "list=r/Rules.ini". Files outside the tree fall back to yGetFolderName, and an empty path
    // gives an empty kind.
    if (TyaRuleNode *step = FRuleModel->Tree().FindStepByFile(path))
        return step->Name() + QLatin1Char('=') + step->Parent()->File();
    return yGetFolderName(path);
}

void TfrmEditorMain::TestRule()
{
    // A second request during a test is ignored, before ClearOutput could wipe the lines of the
    // running one.
    if (FTester->Busy())
        return;
    FHtmlArea->ClearOutput();
    TyaRuleTestInput input;
    TyaCodeEditor *editor = FFileTabs->ActiveEditor();
    input.RulePath = FFileTabs->ActivePath();
    input.Kind = RuleKindOf(input.RulePath);
    input.RuleText = editor ? editor->text() : QString();
    input.Html = FHtmlArea->HtmlEditor()->text();
    if (!FTester->Start(input))
        return;
    // Set before the records run starts, so that its result finds the flag. It asks for the misses
    // to be written once into the output of this test.
    FMissesForOutput = true;
    RefreshRecords(false);
    // Set only after Start has succeeded. A cursor set for a test that never began would have no
    // Finished signal to take it back.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FHtmlArea->ShowOutput();
}

// ------------------------------------------------------------ live records

QString TfrmEditorMain::RuleSetOf(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    // The tree is asked first, so a step gets the rule set it is listed under, even if that file
    // is in another folder or has another name.
    if (TyaRuleNode *step = FRuleModel->Tree().FindStepByFile(path))
        return step->Parent()->File();
    const QFileInfo info(path);
    if (info.fileName().compare(QLatin1String("Rules.ini"), Qt::CaseInsensitive) == 0)
        return info.absoluteFilePath();
    const QString beside = info.absolutePath() + QStringLiteral("/Rules.ini");
    return QFileInfo(beside).isFile() ? beside : QString();
}

void TfrmEditorMain::CheckRules()
{
    // The check reads the files: what the editor holds is saved first.
    FProblemsView->Check(RuleSetOf(FFileTabs->ActivePath()));
    FHtmlArea->Tabs()->setCurrentWidget(FProblemsView);
}

void TfrmEditorMain::RuleEdited()
{
    FMarkTimer.start();
    RefreshRecords();
}

// Collects rule, page and address into one input for the runner. With later the run is scheduled,
// which suits typing; without it the run starts now, as TestRule and UseConditions want. If there
// is no editor, the rule set is active, or the rule or page is blank, it returns without a run and
// the records shown stay as they are.
void TfrmEditorMain::RefreshRecords(bool later)
{
    TyaRecordsInput input;
    TyaCodeEditor *editor = FFileTabs->ActiveEditor();
    input.RulePath = FFileTabs->ActivePath();
    // A rule set is no step rule: it has no records.
    if (!editor || QFileInfo(input.RulePath).fileName().compare(QLatin1String("Rules.ini"), Qt::CaseInsensitive) == 0)
        return;
    input.Kind = RuleKindOf(input.RulePath);
    input.RuleText = editor->text();
    input.Html = FHtmlArea->HtmlEditor()->text();
    input.Url = FHtmlArea->Address().trimmed();
    if (input.RuleText.trimmed().isEmpty() || input.Html.trimmed().isEmpty())
        return;
    if (later)
        FRecordsRunner->Schedule(input);
    else
        FRecordsRunner->RunNow(input);
}

void TfrmEditorMain::OnRecords(const TyaRecordsResult &result)
{
    FRecordsView->ShowResult(result);
    // MissText belongs to the result just shown, so it is asked after ShowResult. A token of 0
    // stands for no miss, which is why the Why command tests for a value above 0.
    FMissToken = FRecordsView->MissText().isEmpty() ? 0 : result.MissToken;
    // While a test is still running its Finished handler writes the misses, so they come after the
    // test's own lines and not in between.
    if (!FTester->Busy())
        AppendMissesToOutput();
    // Kept beyond this call, because ShowPageView marks the same regions again when the page is
    // drawn later.
    FRegions = result.Regions;
    HighlightRegions();
}

void TfrmEditorMain::AppendMissesToOutput()
{
    // Called at the end of the test and at the end of the records run. Whichever ends last does
    // the writing, and the flag holds it to once per TestRule, so runs caused by typing add
    // nothing to the output.
    if (!FMissesForOutput || FRecordsRunner->Busy())
        return;
    // Dropped before the text is looked at. Otherwise a test without misses would leave the flag
    // set, and a later edit would write its misses under the old output.
    FMissesForOutput = false;
    const QString misses = FRecordsView->MissText();
    if (misses.isEmpty())
        return;
    // Nothing found: what came closest, without reading the whole log.
    QStringList lines{QString(), yLang("rsClosestMisses", "Nothing found; closest misses:")};
    lines << misses.split(QLatin1Char('\n'));
    FHtmlArea->AppendOutput(lines);
}

void TfrmEditorMain::HighlightRegions()
{
    constexpr int kRegionIndicator = 10;
    TyaCodeEditor *html = FHtmlArea->HtmlEditor();
    html->indicatorDefine(QsciScintilla::StraightBoxIndicator, kRegionIndicator);
    html->setIndicatorForegroundColor(QColor(0xe8, 0xa3, 0x17, 110), kRegionIndicator);
    // Scintilla's clear and fill calls work on the current indicator, so it has to be chosen
    // before either of them.
    html->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kRegionIndicator);
    // The marks of the previous run are removed over the whole text first, as fills only add to
    // what is there.
    html->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                        html->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    std::vector<std::pair<QString, int>> elements;
    // Without a map only the HTML text is marked, and the page view gets an empty list. The map is
    // not built here, which would parse the page after each run; ShowPageView builds it and then
    // calls this method again.
    const TyaPageMap *map = FPageMapBuilt ? &FPageMap : nullptr;
    for (const auto &[from, to] : FRegions) {
        // Regions are offsets into the text, while Scintilla wants byte positions, and the two
        // drift apart after the first character outside ASCII.
        const int start = html->PositionOfOffset(from);
        const int end = html->PositionOfOffset(to);
        // Empty or reversed ranges are not filled, though their element can still be highlighted
        // in the page view.
        if (end > start)
            html->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                static_cast<long>(end - start));
        if (map)
            if (const TyaPageTag *tag = map->TagAt(from))
                elements.emplace_back(tag->Name, tag->Ordinal);
    }
    FPageView->Highlight(elements);
}

void TfrmEditorMain::SelectInPage(qsizetype from, qsizetype to)
{
    TyaCodeEditor *html = FHtmlArea->HtmlEditor();
    const int start = html->PositionOfOffset(from);
    const int end = html->PositionOfOffset(to);
    html->SelectRange(start, end);
    // Scrolls to the selection, which may lie far outside the lines now in view.
    html->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

// ------------------------------------------------------------ pointing

const TyaPageMap &TfrmEditorMain::PageMap()
{
    const QString html = FHtmlArea->HtmlEditor()->text();
    // The map is built when first needed and then kept. Edits drop the flag, and comparing the
    // text as well makes sure that the offsets fit what the editor holds now. Callers get a
    // reference to the member, so its content changes with the next build.
    if (!FPageMapBuilt || FPageMap.Html() != html) {
        FPageMap.Build(html);
        FPageMapBuilt = true;
    }
    return FPageMap;
}

void TfrmEditorMain::ShowPageView()
{
    // Called for its effect: HighlightRegions at the end passes elements to the view only if the
    // map exists.
    PageMap();
    FPageView->ShowPage(FHtmlArea->HtmlEditor()->text(), FHtmlArea->Address().trimmed());
    HighlightRegions();
}

QString TfrmEditorMain::CaretSection() const
{
    TyaCodeEditor *editor = FFileTabs->ActiveEditor();
    if (!editor)
        return QString();
    int line = 0;
    int column = 0;
    editor->getCursorPosition(&line, &column);
    // Goes upwards from the caret to the nearest header, and the caret's own line counts. "[ Start
    // ]" has its bracket at 8, so mid(1, 7) trimmed gives "Start". Above the first header the
    // answer is empty, which UseConditions takes as no place to write.
    for (int i = line; i >= 0; --i) {
        const QString text = editor->text(i).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']')))
            return text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed();
    }
    return QString();
}

void TfrmEditorMain::PickElement(const QString &name, int ordinal)
{
    const TyaPageMap &map = PageMap();
    // The page as a whole has no text of its own to select.
    const bool whole = name == QLatin1String("html") || name == QLatin1String("body") || name == QLatin1String("head");
    const TyaPageToken *token = whole ? nullptr : map.TextTokenOf(name, ordinal);
    // An element without text gets an empty offer list under its own tag, and the earlier picks
    // stay as they are.
    if (!token) {
        FPageView->ShowOffers(CaretSection(), {}, QLatin1Char('<') + name + QLatin1Char('>'));
        return;
    }
    SelectInPage(token->From, token->To);
    // Two elements picked: what both share ("all items like these"); a
    // pick that shares nothing with the last one starts over.
    FPicks.push_back(token->Index);
    // At most two picks are held and the oldest one goes: 4 and 9 followed by 12 leaves 9 and 12.
    if (FPicks.size() > 2)
        FPicks.erase(FPicks.begin());
    std::vector<TyaPickCondition> offers = map.Conditions(FPicks);
    if (offers.empty() && FPicks.size() > 1) {
        // If 9 and 12 have nothing in common, 12 stays alone and the offers are worked out again
        // for it.
        FPicks = {token->Index};
        offers = map.Conditions(FPicks);
    }
    QStringList picked;
    // Describes each pick by its element and the first 40 characters of its text, with runs of
    // white space reduced to single blanks so that it fits on one line.
    for (int index : FPicks)
        if (const TyaPageToken *t = map.TokenByIndex(index))
            picked << QStringLiteral("<%1> \u201c%2\u201d").arg(t->ElementName, t->Text.simplified().left(40));
    FPageView->ShowOffers(CaretSection(), offers, picked.join(QStringLiteral(", ")));
}

// Merges the chosen key=value lines into the section around the caret and adds the frame a rule
// needs to run, all as one undo step. Returns false with nothing changed if there is no editor, no
// section above the caret or no line to add.
bool TfrmEditorMain::UseConditions(const QStringList &lines)
{
    TyaCodeEditor *editor = FFileTabs->ActiveEditor();
    const QString section = CaretSection();
    if (!editor || section.isEmpty() || lines.isEmpty())
        return false;
    int caretLine = 0;
    int column = 0;
    editor->getCursorPosition(&caretLine, &column);
    // A section name was found above, so some line from the caret upwards starts with a bracket,
    // and header is a real line number after the loop.
    int header = -1;
    for (int i = caretLine; i >= 0 && header < 0; --i)
        if (editor->text(i).trimmed().startsWith(QLatin1Char('[')))
            header = i;
    int end = editor->lines();
    for (int i = header + 1; i < editor->lines(); ++i)
        if (editor->text(i).trimmed().startsWith(QLatin1Char('['))) {
            end = i;
            break;
        }
    // The section's lines: a key offered again takes the offered value,
    // the rest stays; what is new goes after them.
    QStringList body;
    // The editor gives each line with its line break. It is cut off here, because the join below
    // puts one break between the lines.
    for (int i = header + 1; i < end; ++i)
        body << editor->text(i).remove(QRegularExpression(QStringLiteral("[\r\n]+$")));
    // Blank lines at the section's end are dropped, so a new key follows the last entry directly
    // and not after a gap.
    while (!body.isEmpty() && body.last().trimmed().isEmpty())
        body.removeLast();
    for (const QString &line : lines) {
        // A line without "=" is its own key, since left(-1) returns the whole string.
        const QString key = line.left(line.indexOf(QLatin1Char('=')));
        bool replaced = false;
        for (QString &existing : body) {
            const qsizetype equals = existing.indexOf(QLatin1Char('='));
            // Case and the blanks around the key do not matter, so "Value=1" replaces "value = 0".
            // Lines without "=" or with nothing before it are never replaced.
            if (equals > 0 && existing.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                existing = line;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            body << line;
    }
    // Follows the editor's own line ends, so that the written section does not mix two kinds in
    // one file.
    const QString eol = editor->eolMode() == QsciScintilla::EolWindows ? QStringLiteral("\r\n")
                                                                      : QStringLiteral("\n");
    QString text = body.join(eol) + eol;
    const bool atEnd = end >= editor->lines();
    if (!atEnd)
        text += eol; // a blank line before the next section
    const auto positionOfLine = [editor](int line) {
        return int(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    };
    const int length = int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Replacing starts on the line below the header, so the header itself is left as written, with
    // any text behind its bracket.
    int from = header + 1 < editor->lines() ? positionOfLine(header + 1) : length;
    // The header is the file's last line, without a line break.
    if (header + 1 >= editor->lines() || from <= positionOfLine(header) + editor->text(header).trimmed().size()) {
        // Without this break the first condition would be joined to the header, as in
        // "[Item]Name=x".
        if (!editor->text(header).endsWith(QLatin1Char('\n')))
            text.prepend(eol);
        from = length;
    }
    const int to = atEnd ? length : positionOfLine(end);
    // Everything up to endUndoAction becomes one step, so a single Undo takes back the conditions
    // together with the added frame.
    editor->beginUndoAction();
    // For a section without lines both ends are equal and the text is simply inserted. qMax keeps
    // the range from running backwards.
    editor->SelectRange(from, qMax(from, to));
    editor->replaceSelectedText(text);
    // A rule without [Start] never evaluates anything, and items without an
    // end run into each other: a first rule gets the frame that runs it.
    static const QRegularExpression startSection(QStringLiteral("^\\s*\\[Start\\]"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::MultilineOption);
    // Both spellings count as an end: a section [ItemEnd], or a line such as "Name = ItemEnd"
    // inside some other section.
    static const QRegularExpression itemEnd(QStringLiteral("^\\s*(\\[ItemEnd\\]|Name\\s*=\\s*ItemEnd\\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    QStringList added;
    // The text is read again after the replacement, so an end brought in by the offered lines is
    // seen and no second one is added. Only sections whose name begins with Item need one.
    if (section.startsWith(QLatin1String("Item"), Qt::CaseInsensitive) && !editor->text().contains(itemEnd)) {
        QString tail = editor->text().endsWith(QLatin1Char('\n')) ? QString() : eol;
        tail += QStringLiteral("[ItemEnd]") + eol + QStringLiteral("Value=1") + eol;
        // Measured again, because the replacement above has changed the length.
        const int textEnd = int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        editor->SelectRange(textEnd, textEnd);
        editor->replaceSelectedText(tail);
        added << QStringLiteral("[ItemEnd] Value=1");
    }
    // Added last and at the very top, so the positions used for the section and the tail were
    // still valid when they were needed.
    if (!editor->text().contains(startSection)) {
        editor->SelectRange(0, 0);
        editor->replaceSelectedText(QStringLiteral("[Start]") + eol + QStringLiteral("Value=1") + eol);
        added << QStringLiteral("[Start] Value=1");
        header += 2; // the two lines above it
    }
    editor->endUndoAction();
    if (!added.isEmpty())
        statusBar()->showMessage(formatTexts(yLang("rsPickAddedFmt", "Added %s so that the rule runs."),
                                             {added.join(QStringLiteral(", "))}),
                                 8000);
    // The caret goes to the header, shifted by 2 if [Start] was added, so CaretSection names the
    // same section for the next pick.
    editor->setCursorPosition(header, 0);
    // Runs at once, without waiting for the run that the text changes above have scheduled.
    RefreshRecords(false);
    return true;
}
