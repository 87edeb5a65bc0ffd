#pragma once
// A private X display (Xvfb) with a session bus for the capture tests.

#include <QProcess>
#include <QString>

namespace captest {

class TestDisplay
{
public:
    // Starts Xvfb and a session bus and points this process at them; false
    // (with the reason in NoDisplayReason()) when Xvfb or the bus is missing.
    bool Start();
    void Stop();
    bool Running() const { return FRunning; }

private:
    QProcess FXvfb;
    QProcess FBus;
    bool FRunning = false;
};

// Why the display tests cannot run here (empty when they can).
QString NoDisplayReason();

}  // namespace captest
