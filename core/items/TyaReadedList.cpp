/*
 * Keeps a set of texts in two parallel deques, text and hash, with a table of slots holding
 * positions in them. Lookups, additions and removals all find their text by probing that table
 * from the hash onwards. Removal only marks places; a rebuild, started by an addition that finds
 * the table too full, closes the gaps and renumbers the positions.
 */
#include "core/items/TyaReadedList.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// Texts are the same when their case-folded forms are. Folding a text that
// has nothing to fold (the usual lower-case address) copies nothing.
QString folded(QStringView text)
{
    return text.toString().toCaseFolded();
}

} // namespace

quint32 TyaReadedList::HashOf(QStringView text)
{
    // Hashing the folded form gives texts that differ only in case the same hash, which FindSlot
    // needs to meet them on one probe path.
    const size_t h = qHash(folded(text), size_t(0x9e3779b9u));
    return quint32(h ^ (h >> 32));
}

bool TyaReadedList::SameText(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    return folded(a) == folded(b);
}

qsizetype TyaReadedList::FindSlot(QStringView text, quint32 hash) const
{
    if (FSlots.empty())
        return -1;
    const size_t mask = FSlots.size() - 1;
    // Only a free slot ends a failed search, so one must always exist; Reserve sees to that. A
    // removed slot is passed over, as texts added after a collision may lie behind it.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const qint32 at = FSlots[i];
        if (at == kFree)
            return -1;
        if (at >= 0 && FHashes[size_t(at)] == hash && SameText(FTexts[size_t(at)], text))
            return qsizetype(i);
    }
}

void TyaReadedList::Rebuild(size_t slotCount)
{
    // Removed texts leave their places; the others keep their order.
    std::deque<QString> texts;
    std::deque<quint32> hashes;
    for (size_t i = 0; i < FTexts.size(); ++i) {
        if (FTexts[i].isNull())
            continue;
        texts.push_back(std::move(FTexts[i]));
        hashes.push_back(FHashes[i]);
    }
    FTexts = std::move(texts);
    FHashes = std::move(hashes);
    FSlots.assign(slotCount, kFree);
    // The mask works as a remainder only for a power of two, and slotCount must exceed the number
    // of texts or the probe below would not end.
    const size_t mask = slotCount - 1;
    for (size_t at = 0; at < FTexts.size(); ++at) {
        size_t i = FHashes[at] & mask;
        while (FSlots[i] != kFree)
            i = (i + 1) & mask;
        FSlots[i] = qint32(at);
    }
    FTaken = FTexts.size();
}

void TyaReadedList::Reserve()
{
    // At most half the slots taken (removed ones count) keeps searches
    // short; a rebuild also drops the removed ones.
    if ((FTaken + 1) * 2 <= FSlots.size())
        return;
    size_t slots = 16;
    // Sized by the live texts: with 16 slots and 8 taken, 8 live texts give 32 slots, but 3 live
    // ones stay at 16 and only lose the removed marks.
    while (slots < (size_t(FCount) + 1) * 2)
        slots *= 2;
    Rebuild(slots);
}

bool TyaReadedList::Add(const QString &text)
{
    const quint32 hash = HashOf(text);
    if (FindSlot(text, hash) >= 0)
        return false;
    Reserve();
    // The slot is sought only now, because Reserve may have rebuilt the table.
    const size_t mask = FSlots.size() - 1;
    size_t i = hash & mask;
    while (FSlots[i] >= 0)
        i = (i + 1) & mask;
    // A reused removed slot is already counted in FTaken.
    if (FSlots[i] == kFree)
        ++FTaken;
    FSlots[i] = qint32(FTexts.size());
    // A null text marks a removed one: an added null text is kept empty.
    FTexts.push_back(text.isNull() ? QStringLiteral("") : text);
    FHashes.push_back(hash);
    ++FCount;
    return true;
}

bool TyaReadedList::Contains(const QString &text) const
{
    return FindSlot(text, HashOf(text)) >= 0;
}

void TyaReadedList::Remove(const QString &text)
{
    const qsizetype slot = FindSlot(text, HashOf(text));
    if (slot < 0)
        return;
    // The place in both deques stays, so the positions held by other slots remain right.
    FTexts[size_t(FSlots[size_t(slot)])] = QString();
    FSlots[size_t(slot)] = kRemoved;
    --FCount;
}

void TyaReadedList::Clear()
{
    FTexts.clear();
    FHashes.clear();
    FSlots.clear();
    FCount = 0;
    FTaken = 0;
}

QStringList TyaReadedList::Strings() const
{
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(FCount));
    for (size_t i = 0; i < FTexts.size(); ++i)
        if (!FTexts[i].isNull())
            keys.emplace_back(FTexts[i].toCaseFolded(), qsizetype(i));
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    out.reserve(qsizetype(keys.size()));
    for (const auto &key : keys)
        out.append(FTexts[size_t(key.second)]);
    return out;
}

void TyaReadedList::SetStrings(const QStringList &texts)
{
    Clear();
    for (const QString &text : texts)
        Add(text);
}
