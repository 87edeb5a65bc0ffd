/*
 * Shows a modal list of page URLs, narrows it as the user types and gives back the one picked.
 * Choose runs the dialog on the stack and reads SelectedUrl once it is accepted. Typing goes
 * through ApplyFilter, which hides rows and moves the current item, and that move in turn decides
 * whether OK is enabled, so the list's current item is the state they all share.
 */
#include "Editor/TfrmArchivePages.h"

#include "Editor/yEditorLang.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmArchivePages::TfrmArchivePages(const QStringList &urls, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmArchivePages"));
    setWindowTitle(yLang("rsArchivePages", "Pages in the Archive"));
    resize(640, 420);
    FFilter = new QLineEdit(this);
    FFilter->setPlaceholderText(yLang("rsArchiveFilterHint", "Filter"));
    FFilter->setClearButtonEnabled(true);
    FList = new QListWidget(this);
    FList->addItems(urls);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FFilter);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    connect(FFilter, &QLineEdit::textChanged, this, &TfrmArchivePages::ApplyFilter);
    connect(FList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto enableOk = [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!SelectedUrl().isEmpty()); };
    connect(FList, &QListWidget::currentItemChanged, this, enableOk);
    if (FList->count() > 0)
        FList->setCurrentRow(0);
    // Called once by hand, because an empty list sends no currentItemChanged and OK would stay
    // enabled.
    enableOk();
}

QString TfrmArchivePages::SelectedUrl() const
{
    const QListWidgetItem *item = FList->currentItem();
    // A hidden current item counts as no choice.
    return item && !item->isHidden() ? item->text() : QString();
}

void TfrmArchivePages::ApplyFilter(const QString &text)
{
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < FList->count(); ++i) {
        QListWidgetItem *item = FList->item(i);
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    // Without a match first is null, which clears the current item and so disables OK.
    FList->setCurrentItem(first);
}

QString TfrmArchivePages::Choose(const QStringList &urls, QWidget *parent)
{
    TfrmArchivePages dialog(urls, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedUrl() : QString();
}
