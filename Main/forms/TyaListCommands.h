#pragma once
// The download-list commands: add URLs, import dropped files, export,
// replace, clear, delete, open, copy, item properties.

#include <QObject>
#include <QStringList>
#include <QVector>

class TfrmMain;
class TyaDownloadItem;

class TyaListCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaListCommands(TfrmMain *window);

    // Loads each file (the download list's text form, or a URL a line)
    // into the download list; the new items join the current category.
    void ImportFiles(const QStringList &files);
    // The selected rows in the list's text form, to the clipboard.
    void CopyRows();
    // The items of the selected rows, in row order.
    QVector<TyaDownloadItem *> SelectedItems() const;
    TyaDownloadItem *FocusedItem() const;

private:
    // Gives the items after index `before` the current category and shows
    // those that pass the filter.
    void TakeNewItems(int before);

    TfrmMain *FWindow;
};
