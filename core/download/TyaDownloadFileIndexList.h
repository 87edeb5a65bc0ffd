#pragma once
// The stored ranges of a part file (the ".tdi" index): one "start;end" line
// per range, end inclusive, in the order they were stored. Ranges are never
// merged; overlapping and empty ones are kept as they come.

#include <QList>
#include <QString>

#include <limits>

struct TyaDownloadFileIndex {
    qint64 StartPos = -1;
    qint64 EndPos = -1;  // inclusive
    // Index files are outside input: a span wider than qint64 counts as the
    // largest value instead of overflowing.
    qint64 Total() const
    {
        if (EndPos < StartPos)
            return 0;
        const quint64 span = quint64(EndPos) - quint64(StartPos);
        constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
        return span >= largest ? qint64(largest) : qint64(span + 1);
    }
};

class TyaDownloadFileIndexList
{
public:
    TyaDownloadFileIndex &Add(qint64 startPos, qint64 endPos);
    void Clear() { FList.clear(); }
    int Count() const { return int(FList.size()); }
    const TyaDownloadFileIndex &Item(int index) const { return FList.at(index); }
    // By start, ascending (equal starts in no defined order).
    void Sort();
    // Bytes the ranges cover, counting overlaps once.
    qint64 CoveredBytes() const;

    // Reading skips lines whose start or end is no number; answers false
    // only when the file exists but cannot be read.
    bool LoadFromFile(const QString &fileName);
    // Rewrites the whole file (atomically), lines in list order.
    bool SaveToFile(const QString &fileName) const;

    static QString LineOf(const TyaDownloadFileIndex &range);  // "start;end"
    static bool ParseLine(const QString &line, TyaDownloadFileIndex &range);

private:
    QList<TyaDownloadFileIndex> FList;
};
