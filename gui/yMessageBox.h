#pragma once
// The two message boxes of the programs: a confirmation (OK and Cancel,
// true on OK) and a notice (OK only). Both are titled "Hint" unless a title
// is given.

#include <QString>

class QWidget;

bool yConfirm(QWidget *parent, const QString &text, bool warning = false, const QString &title = QString());
void yNotice(QWidget *parent, const QString &text, bool warning = false, const QString &title = QString());
