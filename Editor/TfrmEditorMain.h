#pragma once
// The rule editor's window: the rule tree on the left, the file tabs in the
// middle with the HTML area below, the parameter snippets and their help
// text on the right, a status bar for the selected node and the active file.

#include "Editor/TyaEditorSettings.h"
#include "Editor/TyaParamCatalogue.h"
#include "Editor/TyaSearch.h"

#include <QMainWindow>
#include <QPointer>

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
    // The rule kind handed to the library for a rule file: its step in a
    // rule set ("<RuleName>=<rule set file>") when a package lists it,
    // else the name of its folder.
    QString RuleKindOf(const QString &path) const;
    // Selects the tree node of this file (package or step).
    bool SelectNodeOfFile(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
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
};
