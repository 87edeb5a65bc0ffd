#pragma once
// URL capture: while enabled, looks at the object under the pointer every
// Delay milliseconds and highlights a newly found one with the overlay.

#include "Main/capture/yReadObjectAtCursor.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <memory>

class TfrmObjectDraw;

class TyaObjectDrawHelper : public QObject
{
    Q_OBJECT
public:
    TyaObjectDrawHelper();
    ~TyaObjectDrawHelper() override;

    bool Enabled() const { return FEnabled; }
    // Starts or stops the look-ups; switching off hides the overlay.
    void SetEnabled(bool on);
    int Delay() const { return FTimer.interval(); }
    // Milliseconds, never below 100.
    void SetDelay(int ms);
    QString AddressBarName() const { return FAddressBarName; }
    void SetAddressBarName(const QString &name) { FAddressBarName = name; }
    QString ObjectName() const { return FObjectName; }
    QString ObjectValue() const { return FObjectValue; }
    // The overlay, created on first use.
    TfrmObjectDraw *ObjectDrawForm();
    bool OverlayShowing() const;

    // One look-up now (what the timer does).
    void Tick();

private:
    bool FEnabled = false;
    QTimer FTimer;
    QPoint FOldPoint{-1, -1};
    QString FObjectName;
    QString FObjectValue;
    QString FAddressBarName;
    std::unique_ptr<TfrmObjectDraw> FForm;
};

TyaObjectDrawHelper *yGetObjectDrawHelper();
