#pragma once
// The chunks of a download still to fetch, in file order.

#include "core/download/TyaThreadItem.h"

#include <QList>

class TyaThreadList
{
public:
    TyaThreadItem &AddItem(qint64 startPos, qint64 endPos, const QString &url);
    int Count() const { return int(FList.size()); }
    bool IsEmpty() const { return FList.isEmpty(); }
    void Clear() { FList.clear(); }
    TyaThreadItem &Item(int index) { return FList[index]; }
    const TyaThreadItem &Item(int index) const { return FList.at(index); }
    void Delete(int index);
    // Index of the first chunk with both positions equal, or -1.
    int IndexByPos(qint64 startPos, qint64 endPos) const;
    int IndexByItem(const TyaThreadItem &item) const { return IndexByPos(item.FStartPos, item.FEndPos); }
    TyaThreadItem *GetByPos(qint64 startPos, qint64 endPos);
    TyaThreadItem *GetByItem(const TyaThreadItem &item) { return GetByPos(item.FStartPos, item.FEndPos); }
    TyaThreadItem *GetByItemIndex(int itemIndex);
    // Moves the chunk at index to the end of the list, marked not started.
    void Requeue(int index);

private:
    QList<TyaThreadItem> FList;
    int FNextItemIndex = 0;
};
