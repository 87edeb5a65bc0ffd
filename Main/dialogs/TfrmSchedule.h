#pragma once
// The Schedule dialog: when the project's schedule comes due (type, date,
// time) and what it does then (start the download, restart the parse, start
// the parse). It edits its own copy of the schedule item; the caller takes
// the copy over on OK.

#include "core/schedule/TyaScheduleItem.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QTimeEdit;

class TfrmSchedule : public QDialog
{
    Q_OBJECT
public:
    // typeNames: the eight remind types in type order.
    TfrmSchedule(const TyaScheduleItem &item, const QStringList &typeNames, QWidget *parent = nullptr);

    // The edited copy (after OK).
    const TyaScheduleItem &Item() const { return FItem; }
    void accept() override;

    QComboBox *TypeBox() const { return FType; }
    QDateEdit *DateEdit() const { return FDate; }
    QTimeEdit *TimeEdit() const { return FTime; }
    QButtonGroup *Actions() const { return FActions; }

private:
    // Enables date and time for the type; fromUser: the user chose it.
    void TypeChanged(bool fromUser);

    TyaScheduleItem FItem;
    QComboBox *FType;
    QDateEdit *FDate;
    QTimeEdit *FTime;
    QButtonGroup *FActions;
};
