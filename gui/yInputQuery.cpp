/*
 * Builds a modal dialog on the stack, runs it, and copies the edited text back to the caller only
 * after OK.
 */
#include "yInputQuery.h"

#include "shared/yLanguageText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool yInputQuery(QWidget *parent, const QString &title, const QString &prompt, QString &value)
{
    // The dialog is the parent of the label, edit and buttons and deletes them on return, so plain
    // new leaks nothing.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("inputQuery"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    auto *edit = new QLineEdit(value, &dialog);
    edit->setAccessibleName(prompt);
    edit->setMinimumWidth(360);
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(yGetLanguageText(QStringLiteral("rsOK"), QStringLiteral("Ok")));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(yGetLanguageText(QStringLiteral("rsCancel"), QStringLiteral("Cancel")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // The old text starts selected, so typing replaces it.
    edit->selectAll();
    // Cancel, Escape and closing the window all end here, leaving the caller's value as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}
