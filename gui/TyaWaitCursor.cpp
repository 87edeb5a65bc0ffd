/*
 * Pushes Qt's override cursor on construction and pops it on destruction, so objects nest.
 */
#include "TyaWaitCursor.h"

#include <QApplication>
#include <QCursor>

TyaWaitCursor::TyaWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TyaWaitCursor::~TyaWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
