#pragma once
// Collects the engine's log lines (yDebugLog) while it exists.

#include <QMutex>
#include <QStringList>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Lines that begin with the prefix, in order.
    QStringList linesStartingWith(const QString &prefix) const;
    void clear();

private:
    static void hook(const QString &line, void *self);
    mutable QMutex m_lock;
    QStringList m_lines;
};
