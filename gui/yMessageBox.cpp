/*
 * Shows one message in a modal box and returns once the user has answered. Both functions take
 * their title from one helper and replace the standard button captions with texts from the
 * language files.
 */
#include "yMessageBox.h"

#include "shared/yLanguageText.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString titleOr(const QString &title)
{
    // An empty title counts as none given.
    return title.isEmpty() ? yGetLanguageText(QStringLiteral("rsHint"), QStringLiteral("Hint")) : title;
}

} // namespace

bool yConfirm(QWidget *parent, const QString &text, bool warning, const QString &title)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, titleOr(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(yGetLanguageText(QStringLiteral("rsOK"), QStringLiteral("Ok")));
    box.button(QMessageBox::Cancel)->setText(yGetLanguageText(QStringLiteral("rsCancel"), QStringLiteral("Cancel")));
    // Enter confirms, while Escape or closing the window counts as Cancel, so exec() returns Ok
    // only for a deliberate yes.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("confirmation"));
    return box.exec() == QMessageBox::Ok;
}

void yNotice(QWidget *parent, const QString &text, bool warning, const QString &title)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, titleOr(title), text,
                    QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(yGetLanguageText(QStringLiteral("rsOK"), QStringLiteral("Ok")));
    box.setObjectName(QStringLiteral("notice"));
    box.exec();
}
