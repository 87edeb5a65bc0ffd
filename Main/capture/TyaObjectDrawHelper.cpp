/*
 * Polls the pointer on a timer while switched on. Each tick asks yReadObjectAtCursor for the
 * object there, keeps its name and value and shows the overlay at its rectangle. FOldPoint holds
 * the last position looked at between ticks, so a resting pointer is not read again.
 */
#include "TyaObjectDrawHelper.h"

#include "Main/capture/TfrmObjectDraw.h"
#include "shared/yLanguageText.h"

#include <QCoreApplication>

TyaObjectDrawHelper::TyaObjectDrawHelper()
    : FAddressBarName(yGetLanguageText(QStringLiteral("rsAddressName"), QStringLiteral("Address")))
{
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, &TyaObjectDrawHelper::Tick);
}

TyaObjectDrawHelper::~TyaObjectDrawHelper() = default;

void TyaObjectDrawHelper::SetEnabled(bool on)
{
    // A repeated switch-on must not clear FOldPoint or restart the running interval.
    if (on == FEnabled)
        return;
    FEnabled = on;
    if (on) {
        // The object under a resting pointer is read at the first tick.
        FOldPoint = QPoint(-1, -1);
        FTimer.start();
    } else {
        FTimer.stop();
        // The form is not created merely to be hidden.
        if (FForm)
            FForm->hide();
    }
}

void TyaObjectDrawHelper::SetDelay(int ms)
{
    FTimer.setInterval(std::max(ms, 100));
}

TfrmObjectDraw *TyaObjectDrawHelper::ObjectDrawForm()
{
    if (!FForm)
        FForm = std::make_unique<TfrmObjectDraw>();
    return FForm.get();
}

bool TyaObjectDrawHelper::OverlayShowing() const
{
    return FForm && FForm->isVisible();
}

void TyaObjectDrawHelper::Tick()
{
    TyaObjectAtCursor object;
    // A pointer at rest or over nothing readable leaves the last texts and the overlay as they
    // are.
    if (!yReadObjectAtCursor(object, FOldPoint, FAddressBarName))
        return;
    FObjectName = object.Name;
    FObjectValue = object.Value;
    ObjectDrawForm()->hide();
    ObjectDrawForm()->DrawObject(object.Location);
}

TyaObjectDrawHelper *yGetObjectDrawHelper()
{
    static TyaObjectDrawHelper *helper = [] {
        auto *h = new TyaObjectDrawHelper;
        // Goes with the application, before the windows' display.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, h, [h] { h->SetEnabled(false); });
        return h;
    }();
    return helper;
}
