#pragma once
// SIGINT and SIGTERM turned into a call on the event loop, so a run can
// stop its work and save before it ends; and the engine's trace (standard
// error) sent to a log file while the terminal keeps the run's own lines.

#include <QSocketNotifier>

#include <cstdio>
#include <functional>
#include <memory>

class TyaStopSignal
{
public:
    explicit TyaStopSignal(std::function<void()> onStop);
    ~TyaStopSignal();
    TyaStopSignal(const TyaStopSignal &) = delete;
    TyaStopSignal &operator=(const TyaStopSignal &) = delete;

private:
    std::function<void()> FOnStop;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

// Standard error goes to the file from now on (appending); answers the
// terminal's standard error as a stream (stderr when it failed).
FILE *yRedirectTrace(const QString &file, bool &ok);
