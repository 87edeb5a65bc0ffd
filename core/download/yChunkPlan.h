#pragma once
// Cutting what a part file still lacks into chunks.

#include "core/download/TyaDownloadFileIndexList.h"

#include <QList>
#include <QPair>

// The gaps the stored ranges leave in [0, totalBytes - 1], in file order,
// each cut into chunks of perGetBytes (the last one of a gap shorter);
// perGetBytes of 0 or less makes each gap one chunk. Chunks are inclusive
// [start, end] pairs.
QList<QPair<qint64, qint64>> yPlanChunks(qint64 totalBytes, qint64 perGetBytes, TyaDownloadFileIndexList stored);
