#pragma once
// The main window's side of URL capture and the global hot key: applies the
// capture settings, registers the show-or-hide hot key and handles the
// capture overlay's accept and cancel.

#include <QObject>

class TfrmMain;

class TyaCaptureControl : public QObject
{
    Q_OBJECT
public:
    explicit TyaCaptureControl(TfrmMain *window);
    ~TyaCaptureControl() override;

    // Capture delay, address-bar name, the URL Capture shortcut, the hot key.
    void ApplySettings();
    // The overlay's notifications (at first show).
    void Connect();
    // Capture off and its windows closed (the window comes back).
    void CloseCaptureWindows();

private:
    TfrmMain *FWindow;
};
