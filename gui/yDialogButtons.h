#pragma once
// Standard dialog buttons in the platform's order with the programs' own
// captions: Ok (rsOK or rsOk), Cancel (rsCancel), Apply (rsApply),
// Close (rsClose).

#include <QDialogButtonBox>

class QDialog;

// Accepted on Ok, rejected on Cancel and Close; Ok is the default button.
QDialogButtonBox *yMakeDialogButtons(QDialog *dialog, QDialogButtonBox::StandardButtons buttons,
                                     const char *okKey = "rsOK");
