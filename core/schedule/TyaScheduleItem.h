#pragma once
// A reminder item that runs an action when it comes due; FScheduleIndex is
// the action as the Schedule dialog numbers them (0 start the download,
// 1 restart the parse, 2 start the parse).

#include "core/schedule/TyaRemindItem.h"

class TyaScheduleItem : public TyaRemindItem
{
public:
    void Init() override;
    void Assign(const TyaRemindItem &source) override;
    std::unique_ptr<TyaRemindItem> Clone() const override;

    qint32 FScheduleIndex = 0;
};
