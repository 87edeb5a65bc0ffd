/*
 * Adds, deletes and renames the project's download categories and keeps the category tree in step.
 * Each command starts from the tree's current index, asks the user, changes the TyaDownloadGroups
 * held by the file controller, and then tells TyaCategoryModel or the window to refresh. That last
 * step is explicit, so a change to the groups has to be followed by it. Deleting a category also
 * removes downloads, through TyaListCommands::DeleteItems.
 */
#include "TyaCategoryCommands.h"

#include "Main/app/TyaFileController.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaListCommands.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/models/TyaCategoryModel.h"
#include "Main/models/TyaDownloadListModel.h"
#include "gui/yInputQuery.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"

#include <QAction>
#include <QTreeView>

TyaCategoryCommands::TyaCategoryCommands(TfrmMain *window) : FWindow(window)
{
    // The name goes in and out through the reference, so the box opens with whatever text the
    // caller put there.
    AskName = [window](QString &name) {
        return yInputQuery(window, yLang("rsCategoryCaption", "Category"), yLang("rsInputName", "Please input name:"),
                           name);
    };
    TyaMainActions &a = window->Actions();
    connect(a.AddCategory, &QAction::triggered, this, &TyaCategoryCommands::AddCategory);
    connect(a.DeleteCategory, &QAction::triggered, this, &TyaCategoryCommands::DeleteCategory);
    connect(a.RenameCategory, &QAction::triggered, this, &TyaCategoryCommands::RenameCategory);
}

void TyaCategoryCommands::AddCategory()
{
    QTreeView *view = FWindow->CategoryView();
    TyaCategoryModel *model = FWindow->CategoryModel();
    const QModelIndex focused = view->currentIndex();
    // The new node is placed relative to the current one, so without a current index there is
    // nowhere to put it.
    if (!focused.isValid())
        return;
    QString name;
    if (!AskName(name))
        return;
    TyaDownloadGroups &groups = FWindow->FileController()->Groups();
    TyaDownloadGroup *group = groups.AddGroup();
    group->DisplayName = name;
    groups.SelectedGroup = group;
    model->CategoryAdded();
    // Its node under the focused root (or the root of the focused category).
    const int root = focused.parent().isValid() ? focused.parent().row() : focused.row();
    // The lookup must follow CategoryAdded, which brings the new group into the model. With the
    // third category under the second root focused, root is the parent's row, 1; with that root
    // itself focused it is its own row, also 1.
    const QModelIndex node = model->CategoryIndex(group, root);
    view->expand(node.parent());
    view->setCurrentIndex(node);
}

void TyaCategoryCommands::DeleteCategory()
{
    QTreeView *view = FWindow->CategoryView();
    TyaCategoryModel *model = FWindow->CategoryModel();
    const QModelIndex focused = view->currentIndex();
    // Root nodes are not categories and cannot be deleted.
    if (!model->IsCategory(focused))
        return;
    if (!yConfirm(FWindow, yLang("rsAskForDelete", "Confirm to delete?"), true, FWindow->windowTitle()))
        return;
    // The downloads it shows go with it.
    QVector<TyaDownloadItem *> shown;
    TyaDownloadListModel *list = FWindow->DownloadModel();
    // The pointers are collected first because DeleteItems removes rows from this same model. An
    // empty category gives an empty list, which DeleteItems ignores.
    for (int row = 0; row < list->rowCount(); ++row)
        shown.append(list->ItemAt(row));
    FWindow->Lists().DeleteItems(shown);

    TyaDownloadGroups &groups = FWindow->FileController()->Groups();
    const int index = groups.IndexOf(model->GroupAt(focused));
    // Cleared before Delete so that SelectedGroup does not go on pointing at the removed group.
    groups.SelectedGroup = nullptr;
    if (index >= 0)
        groups.Delete(index);
    groups.FocusedGroupState = -1;
    groups.FocusedGroupId = -1;
    FWindow->RebuildCategories();
}

void TyaCategoryCommands::RenameCategory()
{
    const QModelIndex focused = FWindow->CategoryView()->currentIndex();
    TyaCategoryModel *model = FWindow->CategoryModel();
    if (!model->IsCategory(focused))
        return;
    TyaDownloadGroup *group = model->GroupAt(focused);
    // AskName edits this copy, so cancelling leaves the group's own name as it was.
    QString name = group->DisplayName;
    if (!AskName(name))
        return;
    group->DisplayName = name;
    model->CategoryRenamed(group);
}
