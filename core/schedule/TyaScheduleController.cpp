/*
 * Makes the reminder list hold schedule items and keeps a plain pointer to the default one, which
 * the list owns. That pointer is reset wherever the item can be freed, and the next request then
 * adds a new default item.
 */
#include "core/schedule/TyaScheduleController.h"

#include <QCoreApplication>

TyaScheduleController::~TyaScheduleController() = default;

std::unique_ptr<TyaRemindItems> TyaScheduleController::CreateItems()
{
    // GetDefaultSchedule's static_cast relies on this factory.
    return std::make_unique<TyaRemindItems>([] { return std::make_unique<TyaScheduleItem>(); });
}

void TyaScheduleController::ItemRemoved(TyaRemindItem *item)
{
    if (item == FDefaultSchedule)
        FDefaultSchedule = nullptr;
}

TyaScheduleItem *TyaScheduleController::GetDefaultSchedule()
{
    if (!FDefaultSchedule)
        FDefaultSchedule = static_cast<TyaScheduleItem *>(AddRemindItem());
    return FDefaultSchedule;
}

void TyaScheduleController::ClearItems()
{
    TyaRemindController::ClearItems();
    // The base call frees the items without calling ItemRemoved, so the pointer is reset here.
    FDefaultSchedule = nullptr;
}

namespace {

std::unique_ptr<TyaScheduleController> &instance()
{
    static std::unique_ptr<TyaScheduleController> controller;
    return controller;
}

// Its timer must go before the application's event loop does.
void freeInstance()
{
    instance().reset();
}

} // namespace

TyaScheduleController *yGetScheduleController()
{
    std::unique_ptr<TyaScheduleController> &controller = instance();
    if (!controller) {
        controller = std::make_unique<TyaScheduleController>();
        // Without an application object, the static pointer frees the controller at program end.
        if (QCoreApplication::instance())
            qAddPostRoutine(freeInstance);
    }
    return controller.get();
}
