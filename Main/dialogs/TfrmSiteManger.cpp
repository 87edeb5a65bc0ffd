/*
 * Lets the user maintain the list of site logins held by a TyaSiteManager that belongs to the
 * caller. Add() and Edit() run a TfrmSiteItem on a copy and store it on OK; Delete() removes the
 * selected rows after a question. Each of the three then reloads the model, because the list is
 * changed behind the model's back, and calls Save().
 */
#include "TfrmSiteManger.h"

#include "Main/dialogs/TfrmSiteItem.h"
#include "Main/models/TyaSiteListModel.h"
#include "core/download/TyaSiteManager.h"
#include "gui/yDialogButtons.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

TfrmSiteManger::TfrmSiteManger(TyaSiteManager &sites, const QString &fileName, QWidget *parent)
    : QDialog(parent), FSites(sites), FFileName(fileName)
{
    setObjectName(QStringLiteral("frmSiteManger"));
    setWindowTitle(yLang("rsSiteLoginCaption", "Site Login"));
    auto *layout = new QHBoxLayout(this);
    FModel = new TyaSiteListModel(sites, this);
    FView = new QTreeView(this);
    FView->setObjectName(QStringLiteral("vstSites"));
    FView->setAccessibleName(yLang("rsSiteLoginCaption", "Site Login"));
    FView->setModel(FModel);
    FView->setRootIsDecorated(false);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->header()->resizeSection(0, 40);
    connect(FView, &QAbstractItemView::doubleClicked, this, &TfrmSiteManger::Edit);
    auto *deleteKey = new QAction(FView);
    deleteKey->setShortcut(QKeySequence::Delete);
    // The shortcut counts while the list itself has the focus, so Delete pressed on a button does
    // nothing.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, this, &TfrmSiteManger::Delete);
    FView->addAction(deleteKey);
    layout->addWidget(FView, 1);

    auto *buttons = new QVBoxLayout;
    // The order matters: the connections below address the buttons by their position, 0 to 3.
    const std::pair<const char *, QPushButton *> made[] = {
        {"btnAdd", new QPushButton(yLang("rsAdd", "Add"), this)},
        {"btnEdit", new QPushButton(yLang("rsEdit", "Edit"), this)},
        {"btnDelete", new QPushButton(yLang("rsDelete", "Delete"), this)},
        {"btnClose", new QPushButton(yLang("rsClose", "Close"), this)},
    };
    for (const auto &[name, button] : made) {
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so without this Enter in the list would
        // press one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(made[0].second, &QPushButton::clicked, this, &TfrmSiteManger::Add);
    connect(made[1].second, &QPushButton::clicked, this, &TfrmSiteManger::Edit);
    connect(made[2].second, &QPushButton::clicked, this, &TfrmSiteManger::Delete);
    connect(made[3].second, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(520, 320);
}

void TfrmSiteManger::Save()
{
    // A failed write is reported but not undone: the change stays in the list in memory and goes
    // out with the next successful save.
    if (!FSites.SaveToFile(FFileName))
        yNotice(this, yLang("rsErrorSaveFile", "Cannot save the file:") + QLatin1Char(' ') + FFileName, true);
}

void TfrmSiteManger::Add()
{
    TfrmSiteItem dialog(TyaSiteItem(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    *FSites.AddItem() = dialog.Item();
    // Reload comes before the new row is selected, since the model has to know the row before
    // index() can return it. The new item is the last one, at Count() - 1.
    FModel->Reload();
    FView->setCurrentIndex(FModel->index(FSites.Count() - 1, 0));
    Save();
}

void TfrmSiteManger::Edit()
{
    // Without a current row the index is invalid and row() gives -1, which the check below turns
    // into a plain return.
    const int row = FView->currentIndex().row();
    if (row < 0 || row >= FSites.Count())
        return;
    TfrmSiteItem dialog(*FSites.Item(row), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    *FSites.Item(row) = dialog.Item();
    FModel->Reload();
    FView->setCurrentIndex(FModel->index(row, 0));
    Save();
}

void TfrmSiteManger::Delete()
{
    QModelIndexList rows = FView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    if (!yConfirm(this, yLang("rsAskForDelete", "Confirm to delete?"), true))
        return;
    // Deletes from the bottom up. With rows 1 and 3 selected, removing 1 first would move the
    // other item to row 2 and the second call would hit the wrong one.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
    for (const QModelIndex &row : rows)
        FSites.DeleteItem(row.row());
    FModel->Reload();
    Save();
}
