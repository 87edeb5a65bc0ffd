#include "TyaListCommands.h"

#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/models/TyaDownloadListModel.h"
#include "core/download/TyaDownloadController.h"
#include "gui/TyaWaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

TyaListCommands::TyaListCommands(TfrmMain *window) : FWindow(window)
{
    connect(window->Actions().CopyRows, &QAction::triggered, this, &TyaListCommands::CopyRows);
}

QVector<TyaDownloadItem *> TyaListCommands::SelectedItems() const
{
    QModelIndexList rows = FWindow->DownloadView()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QVector<TyaDownloadItem *> items;
    for (const QModelIndex &row : rows)
        if (TyaDownloadItem *item = FWindow->DownloadModel()->ItemAt(row.row()))
            items.append(item);
    return items;
}

TyaDownloadItem *TyaListCommands::FocusedItem() const
{
    return FWindow->DownloadModel()->ItemAt(FWindow->DownloadView()->currentIndex().row());
}

void TyaListCommands::TakeNewItems(int before)
{
    TyaDownloadController *controller = FWindow->DownloadController();
    const int groupId = FWindow->CurrentGroupId();
    for (int i = std::max(before, 0); i < controller->DownloadItemCount(); ++i)
        controller->Item(i)->FGroupId = groupId;
    FWindow->AppendDownloads();
}

void TyaListCommands::ImportFiles(const QStringList &files)
{
    TyaWaitCursor wait;
    TyaDownloadController *controller = FWindow->DownloadController();
    const int before = controller->DownloadItemCount();
    controller->BeginUpdate();
    for (const QString &file : files)
        controller->LoadFromFile(file, true);
    controller->EndUpdate();
    TakeNewItems(before);
}

void TyaListCommands::CopyRows()
{
    const QVector<TyaDownloadItem *> items = SelectedItems();
    if (items.isEmpty())
        return;
    TyaDownloadItems copies;
    for (const TyaDownloadItem *item : items)
        item->AssignTo(*copies.AddItem());
    QStringList lines;
    copies.SaveToStrings(lines);
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
