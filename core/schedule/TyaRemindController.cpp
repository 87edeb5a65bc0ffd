/*
 * Drives a reminder list from a one-second timer. Each tick walks the items, drops those of type
 * yrtNever, and for a due item stamps the time, copies it to the hints and then calls
 * OnRemindNotify. That handler may change the list, so the walk checks its position again at each
 * step. Both lists are made on first need through the virtual CreateItems.
 */
#include "core/schedule/TyaRemindController.h"

#include "core/base/yOleDate.h"
#include "core/schedule/yRemindDue.h"
#include "shared/yLanguageText.h"

TyaRemindController::TyaRemindController() : Clock([] { return yNowOle(); })
{
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Check(); });
}

TyaRemindController::~TyaRemindController()
{
    FTimer.stop();
}

void TyaRemindController::Start()
{
    FTimer.start();
}

void TyaRemindController::Stop()
{
    FTimer.stop();
}

std::unique_ptr<TyaRemindItems> TyaRemindController::CreateItems()
{
    return std::make_unique<TyaRemindItems>();
}

void TyaRemindController::ItemRemoved(TyaRemindItem *) {}

// Made here and not in the constructor, where a virtual call would not yet reach a subclass's
// CreateItems.
TyaRemindItems &TyaRemindController::RemindItems()
{
    if (!FRemindItems)
        FRemindItems = CreateItems();
    return *FRemindItems;
}

void TyaRemindController::RemoveItem(TyaRemindItem *item)
{
    // The hook runs while the item is still alive, so a subclass can drop its own pointer to it
    // before Delete frees it.
    ItemRemoved(item);
    TyaRemindItems &items = RemindItems();
    items.Delete(items.IndexOf(item));
}

void TyaRemindController::Check()
{
    if (FOnCheck)
        return;
    FOnCheck = true;
    const double now = Clock ? Clock() : yNowOle();
    TyaRemindItems &items = RemindItems();
    // Runs backwards, so removing the current item shifts only items already visited.
    for (int i = items.Count() - 1; i >= 0; --i) {
        if (i >= items.Count()) {
            // A handler removed items behind us.
            i = items.Count();
            continue;
        }
        TyaRemindItem *item = items.Item(i);
        // A new item starts as yrtNever, so the next tick drops it unless its type has been set by
        // then.
        if (item->FRemindType == yrtNever) {
            RemoveItem(item);
            continue;
        }
        if (yRemindItemDue(*item, now)) {
            // Read before the handler runs, since the handler may free the item.
            const bool once = item->FRemindType == yrtOnce;
            if (once)
                item->FDeleted = true;
            // Stamped before AddHint, so the copy in the hint list carries this firing time too.
            item->FLastRemindTime = now;
            AddHint(*item);
            if (OnRemindNotify)
                OnRemindNotify(item);
            // The handler may have removed the item itself.
            if (once && items.IndexOf(item) >= 0)
                RemoveItem(item);
        } else if (item->FRemindType == yrtCycle && item->FLastRemindTime < 0) {
            // A cycle without a last time gets this tick as its starting point, without a
            // notification.
            item->FLastRemindTime = now;
        }
    }
    FOnCheck = false;
}

TyaRemindItem *TyaRemindController::AddRemindItem()
{
    return RemindItems().AddItem();
}

void TyaRemindController::DeleteRemindItem(int index)
{
    TyaRemindItems &items = RemindItems();
    if (items.CheckIndex(index))
        RemoveItem(items.Item(index));
}

// Searches by the item's number, not its position, and does not create a list that is still
// missing.
TyaRemindItem *TyaRemindController::FindItemByIndex(qint32 remindIndex) const
{
    if (!FRemindItems)
        return nullptr;
    for (int i = 0; i < FRemindItems->Count(); ++i)
        if (FRemindItems->Item(i)->FRemindIndex == remindIndex)
            return FRemindItems->Item(i);
    return nullptr;
}

void TyaRemindController::AddHint(const TyaRemindItem &item)
{
    if (!FHintItems)
        FHintItems = CreateItems();
    FHintItems->Insert(0, item.Clone());
}

void TyaRemindController::DeleteHint(int index)
{
    if (FHintItems)
        FHintItems->Delete(index);
}

int TyaRemindController::GetHintCount() const
{
    return FHintItems ? FHintItems->Count() : 0;
}

void TyaRemindController::ClearHints()
{
    if (FHintItems)
        FHintItems->Clear();
}

bool TyaRemindController::CheckHintIndex(int index) const
{
    return FHintItems && FHintItems->CheckIndex(index);
}

TyaRemindItem *TyaRemindController::Hint(int index) const
{
    return CheckHintIndex(index) ? FHintItems->Item(index) : nullptr;
}

// Clears the list directly, so ItemRemoved is not called; a subclass that keeps item pointers must
// reset them in its override.
void TyaRemindController::ClearItems()
{
    RemindItems().Clear();
    ClearHints();
}

// The order must follow the TyaRemindType values, so that entry 3 names yrtDaily.
void TyaRemindController::InitRemindTypes()
{
    FRemindTypes = {
        yGetLanguageText(QStringLiteral("rsRemindNever"), QStringLiteral("Never")),
        yGetLanguageText(QStringLiteral("rsRemindOnce"), QStringLiteral("Once")),
        yGetLanguageText(QStringLiteral("rsRemindHourly"), QStringLiteral("Hourly")),
        yGetLanguageText(QStringLiteral("rsRemindDaily"), QStringLiteral("Daily")),
        yGetLanguageText(QStringLiteral("rsRemindWeekly"), QStringLiteral("Weekly")),
        yGetLanguageText(QStringLiteral("rsRemindMonthly"), QStringLiteral("Monthly")),
        yGetLanguageText(QStringLiteral("rsRemindYearly"), QStringLiteral("Yearly")),
        yGetLanguageText(QStringLiteral("rsRemindCycle"), QStringLiteral("Cycle")),
    };
}

QStringList TyaRemindController::GetRemindTypes()
{
    if (!FRemindTypesMade) {
        InitRemindTypes();
        FRemindTypesMade = true;
    }
    return FRemindTypes;
}
