#include "TfrmSchedule.h"

#include "gui/yDialogButtons.h"
#include "gui/yLang.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Day 0 of the OLE date count; 1 January 2000 is day 36526.
const QDate kOleEpoch(1899, 12, 30);

// Drops the whole days and turns the rest into milliseconds: 0.75 gives 64800000, which is 18:00.
// The remainder is needed because a fraction just under 1 can round up to 86400000, which is no
// valid time of day; it wraps to midnight.
QTime oleTime(double fraction)
{
    const double day = fraction - std::floor(fraction);
    const int msecs = int(std::lround(day * 86400000.0)) % 86400000;
    return QTime::fromMSecsSinceStartOfDay(msecs);
}

// The reverse of oleTime: 06:00 gives 0.25. The result is at least 0 and below 1.
double timeOle(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

TfrmSchedule::TfrmSchedule(const TyaScheduleItem &item, const QStringList &typeNames, QWidget *parent)
    : QDialog(parent)
{
    FItem.Assign(item);
    setObjectName(QStringLiteral("frmSchedule"));
    setWindowTitle(yLangPlain("rsSchedule", "Schedule"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(yLang("rsOptions", "Options"), this);
    auto *form = new QFormLayout(group);
    FType = new QComboBox(group);
    FType->setObjectName(QStringLiteral("cbRemindType"));
    FType->addItems(typeNames);
    FType->setAccessibleName(yLang("rsRemindType", "Remind type"));
    FDate = new QDateEdit(group);
    FDate->setObjectName(QStringLiteral("dtDate"));
    FDate->setCalendarPopup(true);
    FDate->setAccessibleName(yLang("rsDate", "Date"));
    FTime = new QTimeEdit(group);
    FTime->setObjectName(QStringLiteral("dtTime"));
    FTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    FTime->setAccessibleName(yLang("rsTime", "Time"));
    form->addRow(yLang("rsRemindType", "Remind type"), FType);
    form->addRow(yLang("rsDate", "Date"), FDate);
    form->addRow(yLang("rsTime", "Time"), FTime);
    layout->addWidget(group);

    auto *actionBox = new QGroupBox(yLang("rsAction", "Action"), this);
    auto *actionLayout = new QHBoxLayout(actionBox);
    FActions = new QButtonGroup(this);
    const QString actions[] = {yLang("rsActionStartDownload", "Start Download"),
                               yLang("rsActionRestartParse", "Restart Parse"),
                               yLang("rsActionStartParse", "Start Parse")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(actions[i], actionBox);
        radio->setObjectName(QStringLiteral("rbAction%1").arg(i));
        FActions->addButton(radio, i);
        actionLayout->addWidget(radio);
    }
    layout->addWidget(actionBox);
    layout->addWidget(yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));

    // Today and now, then what the item holds.
    FDate->setDate(QDate::currentDate());
    FTime->setTime(QTime::currentTime());
    FType->setCurrentIndex(FItem.FRemindType >= 0 && FItem.FRemindType < FType->count() ? int(FItem.FRemindType) : 0);
    if (FItem.FRemindDate != -1)
        FDate->setDate(kOleEpoch.addDays(qint64(std::floor(FItem.FRemindDate))));
    if (QAbstractButton *action = FActions->button(FItem.FScheduleIndex))
        action->setChecked(true);
    if (FItem.FRemindTime > 0)
        FTime->setTime(oleTime(FItem.FRemindTime));
    TypeChanged(false);
    connect(FType, &QComboBox::currentIndexChanged, this, [this] { TypeChanged(true); });
    setMinimumWidth(460);
}

// Enables the fields the type needs and supplies a starting time. With fromUser set, the item's
// stored time no longer counts, so choosing hourly or cycle resets the field to now.
void TfrmSchedule::TypeChanged(bool fromUser)
{
    const int type = FType->currentIndex();
    FDate->setEnabled(type != yrtNever && type != yrtHourly && type != yrtDaily && type != yrtCycle);
    FTime->setEnabled(type != yrtNever);
    if (type == yrtNever)
        return;
    // Hourly and cycle items start from now when chosen; a stored item keeps
    // its time (for a cycle it is the cycle's length).
    const bool hasTime = FItem.FRemindTime > 0 && !fromUser;
    // For other types, or a stored hourly or cycle time, only a field at exactly midnight is moved
    // to now. Midnight would be stored as 0, which the constructor reads as no time.
    if ((type == yrtHourly || type == yrtCycle) && !hasTime)
        FTime->setTime(QTime::currentTime());
    else if (FTime->time().msecsSinceStartOfDay() == 0)
        FTime->setTime(QTime::currentTime());
}

// Disabled fields are stored as well, so a daily item also gets the date shown.
void TfrmSchedule::accept()
{
    const int type = FType->currentIndex();
    FItem.FRemindType = yRemindTypeFromInt(type);
    FItem.FRemindDate = double(kOleEpoch.daysTo(FDate->date()));
    FItem.FRemindTime = timeOle(FTime->time());
    FItem.FScheduleIndex = FActions->checkedId() >= 0 ? FActions->checkedId() : 0;
    QDialog::accept();
}
