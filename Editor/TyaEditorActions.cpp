/*
 * Creates the window's QAction objects and arranges them into the menu bar and into flat lists for
 * context menus. The constructor makes them through Make, which names them, sets an icon and,
 * unless told otherwise, attaches them to the window so that their shortcuts work there.
 * BuildMenus and the list functions share these same objects, so disabling, checking or renaming
 * an action shows wherever it appears.
 */
#include "Editor/TyaEditorActions.h"

#include "Editor/yEditorLang.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// The action pointers have no initial value in the class, so a newly declared one must be made
// here before BuildMenus or a list function uses it. The window is the parent, and the actions are
// children of this object, so they are all destroyed along with the window.
TyaEditorActions::TyaEditorActions(QWidget *window) : QObject(window), FWindow(window)
{
    Save = Make("actSave", yLang("rsSave", "Save"), QStringLiteral("document-save"));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+F5 reloads the file in the file editors, the page in the page text.
    ReloadFile = Make("actReloadFile", yLang("rsReload", "Reload"), QStringLiteral("view-refresh"), false);
    ReloadFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Fires only while the focus is in a widget this action was added to, or in a child of one.
    // That leaves the same key free for another action in a different area, which a window-wide
    // shortcut would make ambiguous.
    ReloadFile->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Close = Make("actClose", yLang("rsClose", "Close"), QStringLiteral("document-close"));
    CloseAll = Make("actCloseAll", yLang("rsCloseAll", "Close All"));
    Open = Make("actOpen", yLang("rsOpen", "Open"), QStringLiteral("document-open"));
    OpenFolder = Make("actOpenFolder", yLang("rsOpenFolder", "Open Folder"), QStringLiteral("folder-open"));
    Exit = Make("actExit", yLang("rsExit", "Exit"), QStringLiteral("application-exit"));

    // The usual editing keys belong to the focused control; the menu only names them.
    auto keyed = [](const QString &text, QKeySequence::StandardKey key) {
        // Qt shows the text after a tab in a menu's shortcut column without registering a key, so
        // "Copy" becomes "Copy", a tab and "Ctrl+C" where that is the platform's key.
        return text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    };
    Undo = Make("actUndo", keyed(yLang("rsUndo", "Undo"), QKeySequence::Undo), QStringLiteral("edit-undo"));
    Cut = Make("actCut", keyed(yLang("rsCut", "Cut"), QKeySequence::Cut), QStringLiteral("edit-cut"));
    Copy = Make("actCopy", keyed(yLang("rsCopy", "Copy"), QKeySequence::Copy), QStringLiteral("edit-copy"));
    Paste = Make("actPaste", keyed(yLang("rsPaste", "Paste"), QKeySequence::Paste), QStringLiteral("edit-paste"));
    Delete = Make("actDelete", yLang("rsDelete", "Delete"), QStringLiteral("edit-delete"));
    SelectAll = Make("actSelectAll", keyed(yLang("rsSelectAll", "Select All"), QKeySequence::SelectAll),
                     QStringLiteral("edit-select-all"));
    Find = Make("actFind", yLang("rsFind", "Find"), QStringLiteral("edit-find"));
    Find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Replace = Make("actReplace", yLang("rsReplace", "Replace"), QStringLiteral("edit-find-replace"));
    Replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    FindAgain = Make("actFindAgain", yLang("rsFindAgain", "Search Again"));
    FindAgain->setShortcut(QKeySequence(Qt::Key_F3));

    // Shares its caption with ReloadFile; the object name and the key (F5 against Ctrl+F5) tell
    // the two apart.
    ReloadRules = Make("actReloadRules", yLang("rsReload", "Reload"), QStringLiteral("view-refresh"));
    ReloadRules->setShortcut(QKeySequence(Qt::Key_F5));
    AddRule = Make("actAddRule", yLang("rsAddRule", "Add Rule"), QStringLiteral("folder-new"));
    CopyRule = Make("actCopyRule", yLang("rsCopyRule", "Copy Rule"), QStringLiteral("edit-copy"));
    DeleteRule = Make("actDeleteRule", yLang("rsDeleteRule", "Delete Rule"), QStringLiteral("edit-delete"));
    AddItem = Make("actAddItem", yLang("rsAddItem", "Add Item"), QStringLiteral("document-new"));
    DeleteItem = Make("actDeleteItem", yLang("rsDeleteItem", "Delete Item"));
    Rename = Make("actRename", yLang("rsRename", "Rename"));
    AutoBackup = Make("actAutoBackup", yLang("rsAutoBackup", "Auto Backup"));
    // A checkable action starts unchecked, here and for the three Show actions below, so the real
    // state has to be set from outside this constructor.
    AutoBackup->setCheckable(true);

    ShowRules = Make("actShowRules", yLang("rsRuleListShow", "Show Rule List"));
    ShowRules->setCheckable(true);
    ShowParams = Make("actShowParams", yLang("rsParamListShow", "Show Param List"));
    ShowParams->setCheckable(true);
    ShowHtml = Make("actShowHtml", yLang("rsHtmlAreaShow", "Show HTML Editor"));
    ShowHtml->setCheckable(true);
    ShowHtml->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));

    HomePage = Make("actHomePage", yLang("rsHomePage", "Homepage"), QStringLiteral("go-home"));

    TestRule = Make("actTestRule", yLang("rsTestRule", "Test Rule"), QStringLiteral("system-run"));
    TestRule->setShortcut(QKeySequence(Qt::Key_F9));
    WhyNotFired = Make("actWhyNotFired", yLang("rsWhyNotFired", "Why Not Fired?"), QStringLiteral("help-contextual"));
    WhyNotFired->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    CheckRules = Make("actCheckRules", yLang("rsCheckRules", "Check Rules"), QStringLiteral("tools-check-spelling"));
    CheckRules->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
}

namespace {

// The style's own picture where the icon theme has none.
QIcon themeIcon(const QString &name)
{
    // The names must match those passed to Make exactly, since the loop below compares them as
    // plain strings and takes the first match. Adding an icon name to an action without adding it
    // here means it has no fallback picture.
    static const std::pair<const char *, QStyle::StandardPixmap> fallbacks[] = {
        {"document-save", QStyle::SP_DialogSaveButton},  {"view-refresh", QStyle::SP_BrowserReload},
        {"document-close", QStyle::SP_DialogCloseButton}, {"document-open", QStyle::SP_DialogOpenButton},
        {"folder-open", QStyle::SP_DirOpenIcon},          {"application-exit", QStyle::SP_DialogCloseButton},
        {"edit-delete", QStyle::SP_TrashIcon},            {"folder-new", QStyle::SP_FileDialogNewFolder},
        {"document-new", QStyle::SP_FileIcon},            {"go-home", QStyle::SP_DirHomeIcon},
        {"system-run", QStyle::SP_MediaPlay},             {"help-contextual", QStyle::SP_MessageBoxQuestion},
    };
    // The style's picture is used only when the theme lacks the name. Asking the style needs a
    // running QApplication, so actions cannot be made before it exists.
    for (const auto &[theme, pixmap] : fallbacks)
        if (name == QLatin1String(theme))
            return QIcon::fromTheme(name, QApplication::style()->standardIcon(pixmap));
    // Names outside the table, such as edit-copy or edit-find, give an empty icon when the theme
    // lacks them, and the action then shows its text alone.
    return QIcon::fromTheme(name);
}

} // namespace

// Qt ignores the shortcut of an action that belongs to no widget. With windowWide false the action
// is not added to the window, so the key stays dead until the caller adds the action to the
// widgets it is meant for.
QAction *TyaEditorActions::Make(const char *name, const QString &text, const QString &icon, bool windowWide)
{
    auto *action = new QAction(text, this);
    // The object name stays the same whatever language the caption is in, so lookups should use it
    // and not the text.
    action->setObjectName(QString::fromLatin1(name));
    if (!icon.isEmpty())
        action->setIcon(themeIcon(icon));
    // Window-wide keys work whatever has the focus.
    if (windowWide)
        FWindow->addAction(action);
    return action;
}

// A widget holds an action once: adding it again moves it to the new place. One shared separator
// would therefore show up in a single spot, so every gap needs its own object. They live as long
// as this object, and building a list again adds new ones.
QAction *TyaEditorActions::Separator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    return separator;
}

void TyaEditorActions::BuildMenus(QMenuBar *bar)
{
    QMenu *file = bar->addMenu(yLang("rsFile", "File"));
    file->addActions({Save, ReloadFile, Close, CloseAll});
    file->addSeparator();
    file->addActions({Open, OpenFolder});
    file->addSeparator();
    file->addAction(Exit);

    QMenu *edit = bar->addMenu(yLang("rsEdit", "Edit"));
    edit->addActions({Undo, Cut, Copy, Paste, Delete, SelectAll});
    edit->addSeparator();
    edit->addActions({Find, Replace, FindAgain});

    QMenu *rules = bar->addMenu(yLang("rsRules", "Rules"));
    rules->addAction(ReloadRules);
    rules->addSeparator();
    rules->addActions({AddRule, CopyRule, DeleteRule});
    rules->addSeparator();
    rules->addActions({AddItem, DeleteItem, Rename});
    rules->addSeparator();
    rules->addActions({TestRule, WhyNotFired, CheckRules});
    rules->addSeparator();
    rules->addAction(AutoBackup);

    QMenu *view = bar->addMenu(yLang("rsView", "View"));
    view->addActions({ShowRules, ShowParams, ShowHtml});

    QMenu *help = bar->addMenu(yLang("rsHelp", "Help"));
    help->addAction(HomePage);
}

// The order here is the order in the menu. Adding this list to an editor also gives ReloadFile a
// widget to belong to, which makes Ctrl+F5 work while that editor has the focus.
QList<QAction *> TyaEditorActions::FileEditorMenu()
{
    return {Save, ReloadFile, Close, CloseAll, Open, OpenFolder, Separator(), Undo, Cut, Copy, Paste,
            Delete, SelectAll, Separator(), Find, Replace, FindAgain};
}

// The same first three groups as the Rules menu; a command added to one of them there has to be
// added here as well to appear in both.
QList<QAction *> TyaEditorActions::RuleTreeMenu()
{
    return {ReloadRules, Separator(), AddRule, CopyRule, DeleteRule, Separator(), AddItem,
            DeleteItem, Rename};
}

// The page's reload action comes from the caller, because ReloadFile acts on a file and not on the
// page text. Cut, Paste and Replace are left out.
QList<QAction *> TyaEditorActions::HtmlTextMenu(QAction *reloadPage)
{
    return {TestRule, WhyNotFired, Separator(), reloadPage, Separator(), Copy, SelectAll,
            Separator(), Find, FindAgain};
}

// Holds just the commands that leave the text unchanged.
QList<QAction *> TyaEditorActions::OutputMenu()
{
    return {Copy, SelectAll, Separator(), Find, FindAgain};
}
