#pragma once
// The pages of a web archive to pick one from: its URLs in recording order,
// narrowed by a filter text. Modal; on the window's thread.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

class TfrmArchivePages : public QDialog
{
    Q_OBJECT
public:
    TfrmArchivePages(const QStringList &urls, QWidget *parent = nullptr);

    QString SelectedUrl() const;
    QLineEdit *FilterEdit() const { return FFilter; }
    QListWidget *UrlList() const { return FList; }

    // The URL picked, "" when cancelled.
    static QString Choose(const QStringList &urls, QWidget *parent);

private:
    void ApplyFilter(const QString &text);

    QLineEdit *FFilter;
    QListWidget *FList;
};
