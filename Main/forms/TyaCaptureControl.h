#pragma once
// The main window's side of URL capture and the global hot key: applies the
// capture settings, registers the show-or-hide hot key, runs the URL
// Capture command and handles the overlay's accept and cancel.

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
    // The URL Capture command: accepts while the highlight shows, else
    // switches capture on (window hidden) or off (window shown).
    void UrlCapture();
    // Capture off; with accept set, the value found joins the start URLs.
    void Accept(bool accept);
    // Capture off and its windows closed (the window comes back).
    void CloseCaptureWindows();
    // Why global hot keys cannot be registered here; empty when they can.
    QString HotKeyNote() const;

private:
    TfrmMain *FWindow;
    bool FConnected = false;
    bool FHotKeyRefused = false;
};
