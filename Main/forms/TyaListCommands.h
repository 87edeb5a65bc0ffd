#pragma once
// The download-list commands: Add URLs, import of dropped files, Export,
// Clear All, Delete Selected, Clear File Name, Open URL, Open File Path,
// item Properties (with Add Download), Replace, Copy.

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class TfrmMain;
class TyaDownloadItem;

class TyaListCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaListCommands(TfrmMain *window);

    void AddUrls();
    // Lines in the download list's text form (or a URL each) appended to the
    // list; the new items join the current category.
    void AddLines(const QStringList &lines);
    // Loads each file into the download list, as Add URLs does.
    void ImportFiles(const QStringList &files);
    void Export();
    void ClearAll();
    void DeleteSelected();
    // Deletes these items from the controller and the list (the unique
    // list forgets their URLs when CheckUnique is on).
    void DeleteItems(const QVector<TyaDownloadItem *> &items);
    void ClearFileName();
    void OpenUrl();
    void OpenFilePath();
    void ItemProperties();
    // A new task for a copy of item (Add Download of the item properties).
    TyaDownloadItem *AddDownloadCopy(const TyaDownloadItem &item);
    void Replace();
    // The selected rows in the list's text form, to the clipboard.
    void CopyRows();

    // The items of the selected rows, in row order.
    QVector<TyaDownloadItem *> SelectedItems() const;
    TyaDownloadItem *FocusedItem() const;
    // The folder a download is saved in: its SaveTo below the output folder.
    QString ItemFolder(const TyaDownloadItem &item) const;

    // The export file dialog (tests answer it directly): the path or "".
    std::function<QString()> ChooseExportFile;

private:
    // Gives the items after index `before` the current category and shows
    // those that pass the filter.
    void TakeNewItems(int before);

    TfrmMain *FWindow;
};
