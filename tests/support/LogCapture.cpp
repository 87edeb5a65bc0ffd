/*
 * Stores engine log lines through a static hook that gets this object as its context. A mutex
 * guards the list, so a line can arrive on one thread while a test reads or clears the list on
 * another.
 */
#include "LogCapture.h"

#include "core/base/yDebugLog.h"

LogCapture::LogCapture()
{
    ySetDebugLogHook(&LogCapture::hook, this);
}

LogCapture::~LogCapture()
{
    // Removes the hook altogether; one that was set before this object is not put back.
    ySetDebugLogHook(nullptr, nullptr);
}

void LogCapture::hook(const QString &line, void *self)
{
    auto *capture = static_cast<LogCapture *>(self);
    QMutexLocker lock(&capture->m_lock);
    capture->m_lines.append(line);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_lock);
    return m_lines;
}

QStringList LogCapture::linesStartingWith(const QString &prefix) const
{
    QMutexLocker lock(&m_lock);
    QStringList found;
    for (const QString &line : m_lines)
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_lock);
    m_lines.clear();
}
