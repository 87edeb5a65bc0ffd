/*
 * Adds, edits, removes and opens downloads, working between TyaDownloadController, which holds the
 * items, and TyaDownloadListModel, which shows the rows of the view. Additions go to the end of
 * the controller's list, get the current category, and appear through AppendDownloads. Removals go
 * the other way: out of the model first, then out of the controller, then ItemsDeleted. Commands
 * find their targets through SelectedItems or FocusedItem, and edits made directly to an item need
 * RepaintDownloads to be seen.
 */
#include "TyaListCommands.h"

#include "Main/dialogs/TfrmAddUrls.h"
#include "Main/dialogs/TfrmItemProperties.h"
#include "Main/dialogs/TfrmReplace.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "Main/forms/yDownloadReplace.h"
#include "Main/models/TyaDownloadListModel.h"
#include "core/download/TyaDownloadController.h"
#include "gui/TyaWaitCursor.h"
#include "gui/yFileFilter.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/TyaSysSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

TyaListCommands::TyaListCommands(TfrmMain *window) : FWindow(window)
{
    ChooseExportFile = [window] {
        QFileDialog dialog(window, yLang("rsExport", "Export"), QString(),
                           yFileFilter(yLang("rsTxtCsvFileDisplay", "Text/Csv files (*.txt;*.csv)")) +
                               QStringLiteral(";;") + yFileFilter(yLang("rsAnyFilesDisplay", "Any files (*.*)")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets ".txt".
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };
    TyaMainActions &a = window->Actions();
    connect(a.AddUrls, &QAction::triggered, this, &TyaListCommands::AddUrls);
    connect(a.Export, &QAction::triggered, this, &TyaListCommands::Export);
    connect(a.ClearAll, &QAction::triggered, this, &TyaListCommands::ClearAll);
    connect(a.DeleteSelected, &QAction::triggered, this, &TyaListCommands::DeleteSelected);
    connect(a.ClearFileName, &QAction::triggered, this, &TyaListCommands::ClearFileName);
    connect(a.OpenItemUrl, &QAction::triggered, this, &TyaListCommands::OpenUrl);
    connect(a.OpenFilePath, &QAction::triggered, this, &TyaListCommands::OpenFilePath);
    connect(a.ItemProperties, &QAction::triggered, this, &TyaListCommands::ItemProperties);
    connect(a.Replace, &QAction::triggered, this, &TyaListCommands::Replace);
    connect(a.CopyRows, &QAction::triggered, this, &TyaListCommands::CopyRows);
    // A double click does not pass through the action, so its enabled state is tested by hand.
    // Otherwise the properties could be opened during a download, when UpdateControlStates turns
    // that action off.
    connect(window->DownloadView(), &QAbstractItemView::doubleClicked, this, [this] {
        if (FWindow->Actions().ItemProperties->isEnabled())
            ItemProperties();
    });
}

// The selection model gives the rows in no useful order, so they are sorted by row first. Rows
// without an item are left out.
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

// Without a current row, row() is -1. Callers test the result for null before using it.
TyaDownloadItem *TyaListCommands::FocusedItem() const
{
    return FWindow->DownloadModel()->ItemAt(FWindow->DownloadView()->currentIndex().row());
}

// Relies on new items being appended: with 10 items before and 3 added, indexes 10 to 12 get the
// category. A negative count is taken as 0. The category is set before AppendDownloads, because
// the filter looks at it.
void TyaListCommands::TakeNewItems(int before)
{
    TyaDownloadController *controller = FWindow->DownloadController();
    const int groupId = FWindow->CurrentGroupId();
    for (int i = std::max(before, 0); i < controller->DownloadItemCount(); ++i)
        controller->Item(i)->FGroupId = groupId;
    FWindow->AppendDownloads();
}

// -- adding

void TyaListCommands::AddUrls()
{
    TfrmAddUrls dialog(FWindow);
    if (dialog.exec() == QDialog::Accepted)
        AddLines(dialog.Lines());
}

void TyaListCommands::AddLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    TyaWaitCursor wait;
    TyaDownloadController *controller = FWindow->DownloadController();
    // The count must be taken before loading, as it is how TakeNewItems tells new items from old.
    const int before = controller->DownloadItemCount();
    controller->BeginUpdate();
    controller->LoadFromStrings(lines, true, true, true);
    controller->EndUpdate();
    TakeNewItems(before);
}

void TyaListCommands::ImportFiles(const QStringList &files)
{
    TyaWaitCursor wait;
    TyaDownloadController *controller = FWindow->DownloadController();
    const int before = controller->DownloadItemCount();
    // One update block and one TakeNewItems call cover the whole set of files, so the view is
    // extended once.
    controller->BeginUpdate();
    for (const QString &file : files)
        controller->LoadFromFile(file, true);
    controller->EndUpdate();
    TakeNewItems(before);
}

TyaDownloadItem *TyaListCommands::AddDownloadCopy(const TyaDownloadItem &source)
{
    TyaDownloadController *controller = FWindow->DownloadController();
    TyaDownloadItem *item = controller->AddTask(source.Url(), source.FFileName, ypsNone, source.FReferer,
                                                source.FSaveTo, false);
    // AddTask may return no item; then nothing is changed and the caller gets null.
    if (!item)
        return nullptr;
    // AssignTo would bring in the source's state, so the state AddTask gave the new task is saved
    // and put back. The category is also set after the copy, and the item is queued only when its
    // fields are final.
    const TyaPersistentState state = item->State();
    source.AssignTo(*item);
    item->FState = state;
    item->FGroupId = FWindow->CurrentGroupId();
    controller->AddPendingItem(item);
    FWindow->AppendDownloads();
    return item;
}

// -- export

void TyaListCommands::Export()
{
    const QString file = ChooseExportFile();
    if (file.isEmpty())
        return;
    // The controller writes its own list, so the export does not depend on which rows the view
    // shows.
    if (!FWindow->DownloadController()->SaveToFile(file))
        yNotice(FWindow, yLang("rsErrorSaveFile", "Cannot save the file:") + QLatin1Char(' ') + file, true);
}

// -- removing

void TyaListCommands::ClearAll()
{
    if (!yConfirm(FWindow, yLang("rsAskForDelete", "Confirm to delete?"), true, FWindow->windowTitle()))
        return;
    TyaWaitCursor wait;
    // The model lets go of its rows before the controller clears the items behind them. This
    // empties the whole list, not just the current category.
    FWindow->DownloadModel()->Clear();
    FWindow->DownloadController()->Clear(true);
    TyaResultHandler &results = FWindow->Run().Results();
    // Found outlives the restart of the results, as it does when a project is closed.
    const int found = results.Found;
    results.Restart();
    results.Found = found;
    FWindow->DownloadModel()->ItemsDeleted();
}

void TyaListCommands::DeleteSelected()
{
    const QVector<TyaDownloadItem *> items = SelectedItems();
    if (items.isEmpty())
        return;
    if (!yConfirm(FWindow, yLang("rsAskForDelete", "Confirm to delete?"), true, FWindow->windowTitle()))
        return;
    DeleteItems(items);
}

// Does not ask the user: DeleteSelected and DeleteCategory confirm before calling it.
void TyaListCommands::DeleteItems(const QVector<TyaDownloadItem *> &items)
{
    if (items.isEmpty())
        return;
    TyaWaitCursor wait;
    TyaDownloadController *controller = FWindow->DownloadController();
    TyaResultHandler &results = FWindow->Run().Results();
    const bool unique = yGetSysSettings()->CheckUnique;
    // The view must drop its rows while the items still exist, before DeleteTask below.
    FWindow->DownloadModel()->RemoveItems(items);
    // Items are matched by pointer, so their order in the argument does not matter, and the set
    // keeps the test quick on long lists.
    const QSet<const TyaDownloadItem *> gone(items.cbegin(), items.cend());
    // From the end, so the indexes still to visit stay valid.
    for (int i = controller->DownloadItemCount() - 1; i >= 0; --i) {
        TyaDownloadItem *item = controller->Item(i);
        if (!gone.contains(item))
            continue;
        // The URL is read from the item, so this has to come before DeleteTask. Once forgotten,
        // the same URL no longer counts as a duplicate.
        if (unique)
            results.RemoveUnique(item->Url());
        controller->DeleteTask(i, true);
    }
    FWindow->DownloadModel()->ItemsDeleted();
}

void TyaListCommands::ClearFileName()
{
    const QVector<TyaDownloadItem *> items = SelectedItems();
    if (items.isEmpty() || !yConfirm(FWindow, yLang("rsAskForClear", "Confirm to clear?"), true))
        return;
    // An item in state ypsStarting keeps its file name; the rest of the selection is still
    // cleared.
    for (TyaDownloadItem *item : items)
        if (item->State() != ypsStarting)
            item->FFileName.clear();
    FWindow->RepaintDownloads();
}

// -- opening

void TyaListCommands::OpenUrl()
{
    // fromUserInput also accepts a bare host name and adds the scheme.
    if (const TyaDownloadItem *item = FocusedItem())
        QDesktopServices::openUrl(QUrl::fromUserInput(item->Url()));
}

// With output folder "/dl", an empty SaveTo gives "/dl", "a\b" gives "/dl/a/b", and the absolute
// "/x/y" stays "/x/y". The backslashes are replaced in a copy, so the item keeps its own text.
QString TyaListCommands::ItemFolder(const TyaDownloadItem &item) const
{
    const QString output = FWindow->OutputFolder();
    const QString saveTo = QString(item.FSaveTo).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (saveTo.isEmpty())
        return QDir::cleanPath(output);
    return QDir::isAbsolutePath(saveTo) ? QDir::cleanPath(saveTo) : QDir::cleanPath(output + QLatin1Char('/') + saveTo);
}

void TyaListCommands::OpenFilePath()
{
    const TyaDownloadItem *item = FocusedItem();
    if (!item)
        return;
    const QString folder = ItemFolder(*item);
    // Unlike the Open Folder command, this does not create a missing folder; it then does nothing.
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// -- properties and replace

void TyaListCommands::ItemProperties()
{
    TyaDownloadItem *item = FocusedItem();
    if (!item)
        return;
    TfrmItemProperties dialog(*item, FWindow);
    // Runs while the dialog is still open, so a download can be added whether or not the dialog is
    // accepted later.
    dialog.OnAddDownload = [this](const TyaDownloadItem &temporary) { AddDownloadCopy(temporary); };
    if (dialog.exec() == QDialog::Accepted)
        FWindow->RepaintDownloads();
}

void TyaListCommands::Replace()
{
    TfrmReplace dialog(FWindow);
    // The chosen index is cast to TyaReplaceField below, so these entries must stay in the order
    // of that enum.
    dialog.AddItem(yLang("rsReplaceItemUrl", "URL"));
    dialog.AddItem(yLang("rsReplaceItemFileName", "File Name"));
    dialog.AddItem(yLang("rsReplaceItemSaveTo", "Save To"));
    dialog.AddItem(yLang("rsReplaceItemReferer", "Referer"));
    dialog.SetItemIndex(yrfSaveTo);
    if (dialog.exec() != QDialog::Accepted || dialog.ItemIndex() < 0)
        return;
    {
        // The inner block ends the wait cursor before the closing notice is shown.
        TyaWaitCursor wait;
        TyaDownloadController *controller = FWindow->DownloadController();
        controller->BeginUpdate();
        for (TyaDownloadItem *item : SelectedItems())
            yReplaceInItem(*item, TyaReplaceField(dialog.ItemIndex()), dialog.FindText(), dialog.ReplaceText(),
                           dialog.IgnoreCase());
        controller->EndUpdate();
        FWindow->RepaintDownloads();
    }
    yNotice(FWindow, yLang("rsAllFinished", "All done."));
}

void TyaListCommands::CopyRows()
{
    const QVector<TyaDownloadItem *> items = SelectedItems();
    if (items.isEmpty())
        return;
    // The rows are copied into a temporary list so that its SaveToStrings can produce the text.
    // Lines end in CR LF, including the last one.
    TyaDownloadItems copies;
    for (const TyaDownloadItem *item : items)
        item->AssignTo(*copies.AddItem());
    QStringList lines;
    copies.SaveToStrings(lines);
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
