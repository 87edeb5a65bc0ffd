/*
 * Carries SIGINT and SIGTERM from the signal handler to the Qt event loop through a pipe, and
 * redirects standard error. The handler writes a byte, the notifier on the read end wakes the
 * loop, and the callback then runs as ordinary code.
 */
#include "TyaStopSignal.h"

#include "core/base/yNoFollowOpen.h"

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void onSignal(int)
{
    // A handler may only make async-signal-safe calls, so it does no more than write.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
}

} // namespace

TyaStopSignal::TyaStopSignal(std::function<void()> onStop) : FOnStop(std::move(onStop))
{
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
        char buffer[16];
        // The pipe is emptied first, or the notifier would fire again; signals that arrive
        // together give one call.
        while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
        }
        if (FOnStop)
            FOnStop();
    });
}

TyaStopSignal::~TyaStopSignal()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

FILE *yRedirectTrace(const QString &file, bool &ok)
{
    ok = false;
    // Never through a symbolic link planted in the log's place; owner-only,
    // since URLs in it may carry passwords.
    const int fd = yOpenNoFollow(file, O_WRONLY | O_CREAT | O_APPEND, 0600).Release();
    if (fd < 0)
        return stderr;
    // Duplicated before dup2 replaces the descriptor, or the terminal would be lost.
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::dup2(fd, STDERR_FILENO) < 0) {
        ::close(fd);
        if (saved >= 0)
            ::close(saved);
        return stderr;
    }
    ::close(fd);
    ::fcntl(saved, F_SETFD, FD_CLOEXEC);
    FILE *terminal = ::fdopen(saved, "w");
    ok = true;
    return terminal ? terminal : stderr;
}
