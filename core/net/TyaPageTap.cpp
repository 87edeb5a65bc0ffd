/*
 * Keeps the current recorder and replay archive in two process-wide atomic pointers, which own
 * nothing: the objects must outlive the scope that installs them.
 */
#include "core/net/TyaPageTap.h"

#include <atomic>

namespace {

std::atomic<TyaWarcWriter *> gRecorder{nullptr};
std::atomic<const TyaPageArchive *> gReplay{nullptr};

} // namespace

namespace TyaPageTap {

TyaWarcWriter *Recorder()
{
    // Pairs with the release store, so a thread that sees the pointer also sees the object's
    // earlier setup.
    return gRecorder.load(std::memory_order_acquire);
}

const TyaPageArchive *Replay()
{
    return gReplay.load(std::memory_order_acquire);
}

void SetRecorder(TyaWarcWriter *writer)
{
    gRecorder.store(writer, std::memory_order_release);
}

void SetReplay(const TyaPageArchive *archive)
{
    gReplay.store(archive, std::memory_order_release);
}

} // namespace TyaPageTap

TyaPageTapScope::TyaPageTapScope(TyaWarcWriter *writer, const TyaPageArchive *archive)
{
    TyaPageTap::SetRecorder(writer);
    TyaPageTap::SetReplay(archive);
}

// Resets to null, not to earlier values, so scopes must not nest.
TyaPageTapScope::~TyaPageTapScope()
{
    TyaPageTap::SetRecorder(nullptr);
    TyaPageTap::SetReplay(nullptr);
}
