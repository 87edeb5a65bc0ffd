/*
 * Shows the outcome of a rule run as a summary line, a table and, when something was not found, a
 * list of closest misses. ShowRunning changes only the summary, so the previous table stays until
 * ShowResult hands the new result to the model and decides whether the misses appear. Clicks go
 * back out as signals: a table click sends the row's texts, and a double click on the misses sends
 * FMissToken, which is above 0 only while the list belongs to the current result.
 */
#include "Editor/TyaRecordsView.h"

#include "Editor/models/TyaRecordsModel.h"
#include "Editor/yEditorLang.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

TyaRecordsView::TyaRecordsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordsView"));
    FModel = new TyaRecordsModel(this);
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("RecordsSummary"));
    FSummary->setAccessibleName(yLang("rsRecordsSummary", "Records found"));
    FSummary->setWordWrap(true);
    FSummary->setTextFormat(Qt::PlainText);
    FMisses = new QPlainTextEdit(this);
    FMisses->setObjectName(QStringLiteral("RecordsMisses"));
    FMisses->setAccessibleName(yLang("rsRecordsMisses", "Closest misses"));
    FMisses->setReadOnly(true);
    FMisses->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMisses->setMaximumHeight(fontMetrics().lineSpacing() * 6);
    FMisses->setToolTip(yLang("rsRecordsMissesHint", "Double click: explain the closest miss"));
    // Mouse events of a text edit arrive at its viewport, so the filter has to sit there and not
    // on the edit itself.
    FMisses->viewport()->installEventFilter(this);
    FMisses->hide();
    FTable = new QTableView(this);
    FTable->setObjectName(QStringLiteral("RecordsTable"));
    FTable->setAccessibleName(yLang("rsRecordsTab", "Records"));
    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setWordWrap(false);
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(FSummary);
    layout->addWidget(FMisses);
    layout->addWidget(FTable, 1);
    connect(FTable, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const QStringList &row = FModel->Result().Rows[size_t(index.row())];
        QStringList texts;
        // The clicked cell first: that is the text looked for.
        texts << row.value(index.column());
        // A click on column 1 of the row a, b, c sends b, a, c.
        for (int c = 0; c < row.size(); ++c)
            if (c != index.column())
                texts << row.value(c);
        Q_EMIT RowClicked(index.row(), texts);
    });
}

QString TyaRecordsView::Summary() const
{
    return FSummary->text();
}

QString TyaRecordsView::MissText() const
{
    // isHidden tells whether the list itself was hidden; isVisible would also be false while the
    // whole view sits on a tab that is not showing.
    return FMisses->isHidden() ? QString() : FMisses->toPlainText();
}

void TyaRecordsView::ShowRunning()
{
    FSummary->setText(yLang("rsRecordsRunning", "Running the rule over the page\u2026"));
}

void TyaRecordsView::ShowResult(const TyaRecordsResult &result)
{
    FModel->SetResult(result);
    FTable->resizeColumnsToContents();
    // Columns fit their contents up to 360 pixels, so that one long text does not push the others
    // out of sight.
    for (int c = 0; c < FModel->columnCount(); ++c)
        FTable->setColumnWidth(c, qMin(FTable->columnWidth(c), 360));
    FMissToken = 0;
    if (!result.Ok && !result.Error.isEmpty()) {
        FSummary->setText(yLang("rsRecordsFailed", "The rule failed: %s").replace(QLatin1String("%s"), result.Error));
    } else {
        QString text = yLang("rsRecordsCountFmt", "Results: %d (%d ms)");
        // Each pass fills the first "%d" still left: 12 rows in 85 ms give "Results: 12 (85 ms)".
        // A translation must therefore name the count before the time.
        for (const qint64 value : {qint64(result.Rows.size()), result.Msecs})
            if (const qsizetype at = text.indexOf(QLatin1String("%d")); at >= 0)
                text.replace(at, 2, QString::number(value));
        FSummary->setText(text);
    }
    // With nothing found (or a field that stays empty on every record) the
    // closest misses tell what to mend.
    bool emptyField = false;
    // Looks for a column that is empty in every row. A row too short to reach the column counts as
    // empty there, and with no rows at all emptyField stays false.
    if (result.Fields)
        for (int c = 0; c < int(result.Columns.size()) && !emptyField; ++c) {
            bool empty = true;
            for (const QStringList &row : result.Rows)
                empty = empty && row.value(c).isEmpty();
            emptyField = empty && !result.Rows.empty();
        }
    QStringList misses;
    // Without rows every miss is kept; with rows only the items that never fired are, as the
    // others did match somewhere.
    for (const QString &line : result.Misses)
        if (result.Rows.empty() || line.contains(QLatin1String(": never fired")))
            misses << line;
    // Items that never fired are not enough by themselves: if there are rows and every column has
    // some text, the list stays hidden.
    const bool showMisses = result.Ok && !misses.isEmpty() && (result.Rows.empty() || emptyField);
    FMisses->setVisible(showMisses);
    if (showMisses) {
        FMisses->setPlainText(misses.join(QLatin1Char('\n')));
        // Set only along with a visible list; otherwise it keeps the 0 from above and a double
        // click activates nothing.
        FMissToken = result.MissToken;
    }
}

bool TyaRecordsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FMisses->viewport() && event->type() == QEvent::MouseButtonDblClick && FMissToken > 0) {
        Q_EMIT MissActivated(FMissToken);
        // Consumes the event, so the double click does not also select a word in the list.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
