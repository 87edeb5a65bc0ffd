#pragma once
// The rule editor's window: the rule tree on the left, the file tabs in the
// middle with the HTML area below, the parameter snippets and their help
// text on the right, a status bar for the selected node and the active file.

#include "Editor/TyaEditorSettings.h"
#include "Editor/TyaPageMap.h"
#include "Editor/TyaParamCatalogue.h"
#include "Editor/TyaSearch.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTreeView;
class TfrmFindReplace;
class TyaCodeEditor;
class TyaEditorActions;
class TyaFileTabs;
class TyaHtmlArea;
class TyaPageView;
class TyaProblemsView;
struct TyaRecordsResult;
class TyaRecordsRunner;
class TyaRecordsView;
class TyaRuleNode;
class TyaRuleTester;
class TyaRuleTreeModel;
class TyaWhyView;
class TyaArchiveCommands;

class TfrmEditorMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmEditorMain(QWidget *parent = nullptr);
    ~TfrmEditorMain() override;

    // -- parts, for the commands' callers and tests
    TyaEditorActions *Actions() const { return FActions; }
    TyaFileTabs *FileTabs() const { return FFileTabs; }
    TyaHtmlArea *HtmlArea() const { return FHtmlArea; }
    QTreeView *RuleTreeView() const { return FRuleTreeView; }
    TyaRuleTreeModel *RuleModel() const { return FRuleModel; }
    TyaRuleTester *Tester() const { return FTester; }
    TyaWhyView *WhyView() const { return FWhyView; }
    TyaArchiveCommands *ArchiveCommands() const { return FArchiveCommands; }
    TyaRecordsView *RecordsView() const { return FRecordsView; }
    TyaRecordsRunner *RecordsRunner() const { return FRecordsRunner; }
    TyaProblemsView *ProblemsView() const { return FProblemsView; }
    TyaPageView *PageView() const { return FPageView; }
    QTabWidget *ParamTabs() const { return FParamTabs; }
    QPlainTextEdit *ParamInfo() const { return FParamInfo; }
    QString StatusText() const;
    int CurFileIndex() const;
    bool BackupFile() const { return FBackupFile; }

    // -- commands
    void LoadRuleTree();
    // Opens the file of a tree node in its tab.
    void OpenNode(TyaRuleNode *node);
    void OpenFiles(const QStringList &paths);
    void SaveFile();
    void TestRule();
    // Runs Check rules over the package of the active file.
    void CheckRules();
    // The rule set file of the package a file belongs to ("" none).
    QString RuleSetOf(const QString &path) const;
    // Runs the active rule over the page for the records (after the delay
    // with later, else now).
    void RefreshRecords(bool later = true);
    // An element of the rendered page was clicked (by tag and ordinal).
    void PickElement(const QString &name, int ordinal);
    // Puts condition lines into the section the caret is in.
    bool UseConditions(const QStringList &lines);
    // The section of the active rule file the caret is in ("" none).
    QString CaretSection() const;
    // The rule kind handed to the library for a rule file: its step in a
    // rule set ("<RuleName>=<rule set file>") when a package lists it,
    // else the name of its folder.
    QString RuleKindOf(const QString &path) const;
    // Selects the tree node of this file (package or step).
    bool SelectNodeOfFile(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildLayout();
    void BuildParamTabs();
    void ConnectActions();
    void ApplySettings();
    void StoreSettings();
    void ApplyCaption();
    void RuleEdited();
    void OnRecords(const TyaRecordsResult &result);
    void ShowPageView();
    const TyaPageMap &PageMap();
    void SelectInPage(qsizetype from, qsizetype to);
    void HighlightRegions();

    TyaRuleNode *SelectedNode() const;
    TyaRuleNode *SelectedPackage() const;
    void AfterPackageChange();
    void ShowStatus(const QString &node, const QString &path);
    void UpdatePathPanel();

    void AddRule();
    void CopyRule();
    void DeleteRule();
    void AddItem();
    void DeleteItem();
    void RenameItem();
    // Answers the result's message (none for Done).
    bool ReportPackageResult(int result);

    TyaCodeEditor *SearchTarget() const;
    void StartFind(bool replace);
    void FindAgain();
    void DoFind();
    void DoReplace(bool all);
    void EditCommand(const char *slot);

    void InsertParam(const QModelIndex &index);
    void ShowParamHelp(const QModelIndex &index);
    void CopyParamName();

    bool Confirm(const QString &text);
    void Notice(const QString &text);
    bool AskName(const QString &defaultName, QString &name);

    TyaEditorSettings FSettings;
    bool FBackupFile = true;
    bool FDataLoaded = false;
    QString FLanguage;
    TyaParamCatalogue FParamList;

    TyaEditorActions *FActions;
    TyaRuleTreeModel *FRuleModel;
    QTreeView *FRuleTreeView;
    TyaFileTabs *FFileTabs;
    TyaHtmlArea *FHtmlArea;
    TyaWhyView *FWhyView;
    QTabWidget *FParamTabs;
    QPlainTextEdit *FParamInfo;
    QSplitter *FMainSplitter;
    QSplitter *FCenterSplitter;
    QSplitter *FRightSplitter;
    QWidget *FRightPanel;
    QLabel *FStatusNode;
    QLabel *FStatusPath;
    TfrmFindReplace *FFindDialog = nullptr;
    TyaSearchOptions FLastSearch;
    QPointer<TyaCodeEditor> FLastEditor;
    QPointer<TyaCodeEditor> FSearchEditor;
    TyaRuleTester *FTester;
    TyaArchiveCommands *FArchiveCommands = nullptr;
    TyaRecordsRunner *FRecordsRunner;
    TyaRecordsView *FRecordsView;
    TyaProblemsView *FProblemsView;
    TyaPageView *FPageView;
    TyaPageMap FPageMap;
    bool FPageMapBuilt = false;
    std::vector<int> FPicks; // tokens of the elements clicked, last two
    std::vector<std::pair<qsizetype, qsizetype>> FRegions;
    QTimer FMarkTimer;
    bool FSettingsStored = false;
    // Test Rule ran: its output gets the closest misses once both are in.
    bool FMissesForOutput = false;
    int FMissToken = 0;
    void AppendMissesToOutput();
};
