#pragma once
// A set of texts compared ignoring case: the pages a step (or a whole run)
// has read. Texts are kept as first added and handed out sorted (by their
// case-folded form).
//
// One of these holds every page of a run, so it is kept compact: the texts
// (shared with the items they came from), a 32-bit hash of each and an
// open-addressed table of positions. A hash only narrows the search; texts
// are always compared in full, so two pages never pass for one.
//
// Used by one thread at a time (its owner's locks say which).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <vector>

class TyaReadedList
{
public:
    // False when the text (ignoring case) is there already.
    bool Add(const QString &text);
    bool Contains(const QString &text) const;
    void Remove(const QString &text);
    int Count() const { return FCount; }
    void Clear();
    // In sorted order.
    QStringList Strings() const;
    // Replaces the content (a project being read).
    void SetStrings(const QStringList &texts);

private:
    static quint32 HashOf(QStringView text);
    static bool SameText(QStringView a, QStringView b);
    // The slot that holds text, or -1.
    qsizetype FindSlot(QStringView text, quint32 hash) const;
    // Makes room for one more text (and drops removed ones when they are
    // many).
    void Reserve();
    void Rebuild(size_t slotCount);

    static constexpr qint32 kFree = -1;
    static constexpr qint32 kRemoved = -2;

    std::deque<QString> FTexts;    // as added; null once removed
    std::deque<quint32> FHashes;   // of FTexts
    std::vector<qint32> FSlots;    // positions in FTexts, kFree or kRemoved; a power of two long
    int FCount = 0;                // texts there
    size_t FTaken = 0;             // slots not kFree
};
