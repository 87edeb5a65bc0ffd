#pragma once
// "Records": what the rule being edited finds on the page, refreshed by the
// window after each edit: the number of results and the time taken, the
// closest miss of each rule item when nothing is found, and the table.
// A click on a row asks the window to show the row's text in the page.

#include "Editor/TyaRecordsRunner.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTableView;
class TyaRecordsModel;

class TyaRecordsView : public QWidget
{
    Q_OBJECT
public:
    explicit TyaRecordsView(QWidget *parent = nullptr);

    TyaRecordsModel *Model() const { return FModel; }
    QTableView *Table() const { return FTable; }
    QString Summary() const;
    QString MissText() const;

    void ShowRunning();
    void ShowResult(const TyaRecordsResult &result);

Q_SIGNALS:
    // A row was clicked: its texts, first column first.
    void RowClicked(int row, const QStringList &texts);
    // The miss list was double-clicked: explain the closest miss.
    void MissActivated(int token);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TyaRecordsModel *FModel;
    QLabel *FSummary;
    QPlainTextEdit *FMisses;
    QTableView *FTable;
    int FMissToken = 0;
};
