#pragma once
// The file dialogs for project files (".trw" binary, ".trwx" XML): both
// offer the project filter; the save dialog asks before overwriting and
// adds ".trwx" to a name without extension when the current project is of
// the XML kind, ".trw" otherwise. Both answer the chosen path, empty when
// cancelled.

#include <QString>

class QWidget;

QString ExecuteProjectSaveDialog(QWidget *parent, const QString &currentFileName, const QString &title = QString());
QString ExecuteProjectOpenDialog(QWidget *parent, const QString &currentFileName, const QString &title = QString());
