#pragma once
// Moving a file or folder to the desktop's trash, never anywhere else: the
// home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) is made when
// it is missing, and a move the toolkit reports into some other place (a
// relative "files/" under the current folder when the data folder is
// missing) counts as failed and is put back.

#include <QString>

// trashed: where it went. error: why it did not ("" when it did).
bool yMoveToTrash(const QString &path, QString *trashed = nullptr, QString *error = nullptr);

// The home trash folder (its "files" and "info" inside).
QString yHomeTrashDir();
