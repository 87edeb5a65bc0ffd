#pragma once
// Files dragged from the desktop.

#include <QStringList>

class QMimeData;

// The local files a drag carries (empty when it carries none).
QStringList yLocalFilesOf(const QMimeData *mime);
