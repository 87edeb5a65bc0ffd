#pragma once
// A one-line input box: title, prompt, the text to edit. True on OK, with
// value holding the text (which may be empty).

#include <QString>

class QWidget;

bool yInputQuery(QWidget *parent, const QString &title, const QString &prompt, QString &value);
