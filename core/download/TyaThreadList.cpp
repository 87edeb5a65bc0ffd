/*
 * Holds the chunks by value and finds them with linear searches. Places in the list shift with
 * Delete and Requeue, while FItemIndex stays with its chunk. A reference or pointer handed out is
 * good only until the list next changes.
 */
#include "core/download/TyaThreadList.h"

#include <algorithm>

TyaThreadItem &TyaThreadList::AddItem(qint64 startPos, qint64 endPos, const QString &url)
{
    TyaThreadItem item;
    item.FStartPos = startPos;
    item.FEndPos = endPos;
    // 0 to 99 gives 100 bytes; an open-ended chunk has no known length and gets -1.
    item.FByteCount = endPos < 0 ? -1 : endPos - startPos + 1;
    item.FUrl = url;
    item.FItemIndex = FNextItemIndex++;
    FList.append(item);
    return FList.last();
}

void TyaThreadList::Delete(int index)
{
    // Finished chunks sit near the front of a long list: shift the few
    // before them instead of the many after them.
    if (index > 0 && index < FList.size() / 2) {
        // With index 2 of 10, items 0 and 1 move to places 1 and 2, over the deleted one.
        std::move_backward(FList.begin(), FList.begin() + index, FList.begin() + index + 1);
        FList.removeFirst();
    } else {
        FList.removeAt(index);
    }
}

int TyaThreadList::IndexByPos(qint64 startPos, qint64 endPos) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList[i].FStartPos == startPos && FList[i].FEndPos == endPos)
            return i;
    return -1;
}

TyaThreadItem *TyaThreadList::GetByPos(qint64 startPos, qint64 endPos)
{
    const int i = IndexByPos(startPos, endPos);
    return i < 0 ? nullptr : &FList[i];
}

TyaThreadItem *TyaThreadList::GetByItemIndex(int itemIndex)
{
    for (TyaThreadItem &item : FList)
        if (item.FItemIndex == itemIndex)
            return &item;
    return nullptr;
}

void TyaThreadList::Requeue(int index)
{
    TyaThreadItem item = FList.takeAt(index);
    item.FStarted = false;
    item.FWorkCount = 0;
    FList.append(item);
}
