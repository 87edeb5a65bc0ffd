/*
 * Builds a button box owned by the dialog, with translated captions and its signals wired to the
 * dialog.
 */
#include "yDialogButtons.h"

#include "gui/yLang.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox *yMakeDialogButtons(QDialog *dialog, QDialogButtonBox::StandardButtons buttons, const char *okKey)
{
    auto *box = new QDialogButtonBox(buttons, dialog);
    // button() gives null for a button that was not requested, so each is tested first.
    if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) {
        ok->setText(yLang(okKey, "Ok"));
        ok->setDefault(true);
    }
    if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
        cancel->setText(yLang("rsCancel", "Cancel"));
    if (QPushButton *apply = box->button(QDialogButtonBox::Apply))
        apply->setText(yLang("rsApply", "Apply"));
    if (QPushButton *close = box->button(QDialogButtonBox::Close))
        close->setText(yLang("rsClose", "Close"));
    // Apply triggers neither signal, so the caller must connect its click.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
