#pragma once
// The accessible object under the mouse pointer, read through the desktop's
// accessibility bus (AT-SPI 2). Only ever reads other programs' objects.

#include <QPoint>
#include <QRect>
#include <QString>

struct TyaObjectAtCursor {
    QString Name;
    QString Value;
    QRect Location;   // on the screen; empty when unknown
};

// Reads the object under the pointer: false when the pointer has not moved
// since lastPoint (updated otherwise) or no object is there. The name of an
// address bar (addressBarName, any case) gives way to the window's title up
// to its first " -"; an object without a value gives its own text instead.
bool yReadObjectAtCursor(TyaObjectAtCursor &object, QPoint &lastPoint, const QString &addressBarName);
// The same at a given point of the screen (the pointer's position above).
bool yReadObjectAtPoint(TyaObjectAtCursor &object, const QPoint &point, const QString &addressBarName);
// Cuts a window title before its first " -".
QString yTitleBeforeDash(const QString &title);
