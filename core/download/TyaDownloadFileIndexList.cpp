/*
 * Holds the byte ranges recorded for a part file and turns them into index lines and back. Saving
 * writes one line per range and loading parses them again through the same pair of line functions,
 * so both sides share one format. Counting sorts a copy, which leaves the list in its stored order
 * until Sort is called.
 */
#include "core/download/TyaDownloadFileIndexList.h"

#include "core/download/yIndexLine.h"
#include "shared/yTextCodec.h"

#include <QFile>

#include <algorithm>
#include <limits>

// The reference points into the list's own storage: use it before the next Add, Clear, Sort or
// load.
TyaDownloadFileIndex &TyaDownloadFileIndexList::Add(qint64 startPos, qint64 endPos)
{
    FList.append(TyaDownloadFileIndex{startPos, endPos});
    return FList.last();
}

void TyaDownloadFileIndexList::Sort()
{
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TyaDownloadFileIndex &a, const TyaDownloadFileIndex &b) {
                         return a.StartPos < b.StartPos;
                     });
}

qint64 TyaDownloadFileIndexList::CoveredBytes() const
{
    QList<TyaDownloadFileIndex> sorted = FList;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.StartPos < b.StartPos;
    });
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 covered = 0;
    // Starting at -1 makes byte 0 the first that can count. Ranges 0-99, 50-149 and 10-20 sort to
    // 0-99, 10-20, 50-149: the first gives 100, the second nothing, the third counts from 100 and
    // gives 50, together 150.
    qint64 reached = -1;  // last byte counted
    for (const TyaDownloadFileIndex &r : sorted) {
        // Also keeps reached + 1 below from overflowing.
        if (reached == largest)
            break;  // every later byte is counted already
        if (r.Total() == 0)
            continue;
        const qint64 from = std::max(r.StartPos, reached + 1);
        if (r.EndPos >= from) {
            // Ranges from a damaged file may add up past qint64: stay at the largest value.
            const qint64 span = TyaDownloadFileIndex{from, r.EndPos}.Total();
            covered = span > largest - covered ? largest : covered + span;
        }
        reached = std::max(reached, r.EndPos);
    }
    return covered;
}

QString TyaDownloadFileIndexList::LineOf(const TyaDownloadFileIndex &range)
{
    return QString::fromLatin1(yIndexLineText(range.StartPos, range.EndPos));
}

bool TyaDownloadFileIndexList::ParseLine(const QString &line, TyaDownloadFileIndex &range)
{
    return yParseIndexLine(line, range.StartPos, range.EndPos);
}

bool TyaDownloadFileIndexList::LoadFromFile(const QString &fileName)
{
    // Cleared before reading, so a missing or unreadable file leaves an empty list, not the former
    // ranges.
    FList.clear();
    if (!QFile::exists(fileName))
        return true;
    TyaDecodedText text;
    if (!yReadTextFile(fileName, text))
        return false;
    for (const QString &line : ySplitLines(text.text)) {
        TyaDownloadFileIndex range;
        if (ParseLine(line, range))
            FList.append(range);
    }
    return true;
}

bool TyaDownloadFileIndexList::SaveToFile(const QString &fileName) const
{
    QString text;
    for (const TyaDownloadFileIndex &r : FList)
        text += LineOf(r) + QStringLiteral("\r\n");
    return yWriteTextFile(fileName, text);
}
