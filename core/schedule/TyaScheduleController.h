#pragma once
// The reminder controller of the main program and of trawlex-run --schedule:
// its items are schedule items, and one of them, the default schedule,
// belongs to the open project.

#include "core/schedule/TyaRemindController.h"
#include "core/schedule/TyaScheduleItem.h"

class TyaScheduleController : public TyaRemindController
{
public:
    TyaScheduleController() = default;
    ~TyaScheduleController() override;

    // The default item, added to the list on first request.
    TyaScheduleItem *GetDefaultSchedule();
    // Also forgets the default item.
    void ClearItems() override;

protected:
    std::unique_ptr<TyaRemindItems> CreateItems() override;
    void ItemRemoved(TyaRemindItem *item) override;

private:
    TyaScheduleItem *FDefaultSchedule = nullptr;  // an item of the list
};

// The process-wide schedule controller, made on first use (controlling
// thread) and freed at program end.
TyaScheduleController *yGetScheduleController();
