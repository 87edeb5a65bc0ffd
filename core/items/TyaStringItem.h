#pragma once
// The item that flows between the steps of a run and to the main window:
// start URLs, the results of a page, the queue of pages still to read.

#include "core/base/TyaPersistentState.h"

#include <QString>

class TyaStringItem;

using TyaItemStateChangedCallback = void (*)(void *context, TyaStringItem &item);

struct TyaItemStateChangedEvent {
    TyaItemStateChangedCallback callback = nullptr;
    void *context = nullptr;

    void set(TyaItemStateChangedCallback cb, void *ctx) { callback = cb; context = ctx; }
    explicit operator bool() const { return callback != nullptr; }
};

class TyaStringItem
{
public:
    TyaStringItem() = default;
    virtual ~TyaStringItem() = default;
    // Items are copied with Assign, which keeps the target's class.
    TyaStringItem(const TyaStringItem &) = delete;
    TyaStringItem &operator=(const TyaStringItem &) = delete;

    // Copies every field, the state event included. Subclasses also copy
    // their own fields when the source has them.
    virtual void Assign(const TyaStringItem &source);

    TyaPersistentState ItemState() const { return FItemState; }
    // Stores the state and fires OnItemStateChanged when it changed.
    void SetItemState(TyaPersistentState state);
    // Stores the state without firing.
    void ChangeItemState(TyaPersistentState state) { FItemState = state; }

    QString Title;
    QString TitleEx;       // second title; an extra CSV column when set
    QString Text;          // a URL for link results, any text otherwise
    QString LastError;
    TyaStringItem *ParentItem = nullptr;   // not owned
    QString Suppers;       // ancestry text inherited from the items above
    TyaItemStateChangedEvent OnItemStateChanged;
    qint32 OriIndex = -1;     // index in its list when queued
    qint32 ParentIndex = -1;  // OriIndex of the item it was found from
    qint32 SignIndex = -1;    // output index of the rule
    double ItemSize = -1.0;   // kilobytes, -1 unknown
    QString Source;           // URL of the page it was found on
    qint32 SignType = -1;     // output type of the rule

private:
    TyaPersistentState FItemState = ypsNone;
};
