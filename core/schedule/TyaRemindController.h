#pragma once
// Watches a list of reminder items and, once a second, tells its owner which
// have come due (OnRemindNotify). Fired items are copied to a hint list,
// newest first. Lives on the controlling thread.
//
// The clock is a function so that tests drive time themselves: Check() runs
// one tick at Clock().

#include "core/schedule/TyaRemindItems.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class TyaRemindController
{
public:
    TyaRemindController();
    virtual ~TyaRemindController();
    TyaRemindController(const TyaRemindController &) = delete;
    TyaRemindController &operator=(const TyaRemindController &) = delete;

    // The one-second timer on / off.
    void Start();
    void Stop();
    bool Active() const { return FTimer.isActive(); }

    // One tick. A tick that finds a check still in progress (a notification
    // handler running a nested event loop) does nothing.
    void Check();
    bool Checking() const { return FOnCheck; }

    TyaRemindItem *AddRemindItem();
    void DeleteRemindItem(int index);
    TyaRemindItem *FindItemByIndex(qint32 remindIndex) const;
    TyaRemindItems &RemindItems();

    // A copy of the item in front of the hint list.
    void AddHint(const TyaRemindItem &item);
    void DeleteHint(int index);
    int GetHintCount() const;
    void ClearHints();
    bool CheckHintIndex(int index) const;
    TyaRemindItem *Hint(int index) const;

    // Empties both lists.
    virtual void ClearItems();
    // The eight type names in type order, in the program's language.
    QStringList GetRemindTypes();

    // Raised for every item that comes due.
    std::function<void(TyaRemindItem *item)> OnRemindNotify;
    // The current date-time (OLE); the system clock unless a test sets it.
    std::function<double()> Clock;

protected:
    // The list class of items and hints.
    virtual std::unique_ptr<TyaRemindItems> CreateItems();
    // Called before an item leaves the list (a check, DeleteRemindItem).
    virtual void ItemRemoved(TyaRemindItem *item);
    virtual void InitRemindTypes();

    QStringList FRemindTypes;

private:
    void RemoveItem(TyaRemindItem *item);

    QTimer FTimer;
    bool FOnCheck = false;
    bool FRemindTypesMade = false;
    std::unique_ptr<TyaRemindItems> FRemindItems;
    std::unique_ptr<TyaRemindItems> FHintItems;
};
