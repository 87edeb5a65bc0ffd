#pragma once
// The commands of the editor's window, with their captions, keys and
// object names, and the menus made of them. The window connects them.

#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

class TyaEditorActions : public QObject
{
    Q_OBJECT
public:
    explicit TyaEditorActions(QWidget *window);

    // File
    QAction *Save;
    QAction *ReloadFile;
    QAction *Close;
    QAction *CloseAll;
    QAction *Open;
    QAction *OpenFolder;
    QAction *Exit;
    // Edit
    QAction *Undo;
    QAction *Cut;
    QAction *Copy;
    QAction *Paste;
    QAction *Delete;
    QAction *SelectAll;
    QAction *Find;
    QAction *Replace;
    QAction *FindAgain;
    // Rules
    QAction *ReloadRules;
    QAction *AddRule;
    QAction *CopyRule;
    QAction *DeleteRule;
    QAction *AddItem;
    QAction *DeleteItem;
    QAction *Rename;
    QAction *AutoBackup;
    // View
    QAction *ShowRules;
    QAction *ShowParams;
    QAction *ShowHtml;
    // Help
    QAction *HomePage;
    // The page
    QAction *TestRule;
    QAction *WhyNotFired;
    QAction *CheckRules;

    void BuildMenus(QMenuBar *bar);
    QList<QAction *> FileEditorMenu();
    QList<QAction *> RuleTreeMenu();
    QList<QAction *> HtmlTextMenu(QAction *reloadPage);
    QList<QAction *> OutputMenu();

private:
    QAction *Make(const char *name, const QString &text, const QString &icon = QString(), bool windowWide = true);
    QAction *Separator();

    QWidget *FWindow;
};
