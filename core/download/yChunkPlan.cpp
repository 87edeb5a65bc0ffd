/*
 * Walks the sorted ranges, collects the gaps and cuts them up: 100 bytes in chunks of 30 with 0-9
 * and 50-59 stored give 10-39, 40-49, 60-89 and 90-99.
 */
#include "core/download/yChunkPlan.h"

#include <algorithm>

QList<QPair<qint64, qint64>> yPlanChunks(qint64 totalBytes, qint64 perGetBytes, TyaDownloadFileIndexList stored)
{
    QList<QPair<qint64, qint64>> gaps;
    stored.Sort();
    qint64 reached = -1;  // the last byte covered so far
    for (int i = 0; i < stored.Count(); ++i) {
        const TyaDownloadFileIndex &r = stored.Item(i);
        if (r.EndPos < r.StartPos)
            continue;  // an empty range stores nothing
        if (reached + 1 < r.StartPos)
            gaps.append({reached + 1, std::min(r.StartPos, totalBytes) - 1});
        // A range may lie inside an earlier one: after 0-99, a stored 10-19 must not move this
        // back.
        reached = std::max(reached, r.EndPos);
    }
    gaps.append({reached + 1, totalBytes - 1});

    QList<QPair<qint64, qint64>> chunks;
    for (const auto &[s, e] : gaps) {
        if (e < s)
            continue;
        const qint64 per = perGetBytes > 0 ? perGetBytes : e - s + 1;
        for (qint64 start = s; start <= e; start += per)
            chunks.append({start, std::min(e, start + per - 1)});
    }
    return chunks;
}
