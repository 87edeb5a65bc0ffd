#include "core/download/TyaClientLink.h"

#include "core/download/TyaDownloadClient.h"

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FHandOver(TyaSyncHandOver::Create(client))
{
    // Chunk bookkeeping and progress need not wake the controlling thread
    // for every chunk; a chunk thread's waiting calls still do.
    FHandOver->GatherPosted(kGatherMs);
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    // The hand-over drops the call once closed, so FClient is alive
    // whenever it runs (closing happens on the controlling thread).
    return FHandOver->Run([this, &fn] { fn(*FClient); });
}

bool TyaClientLink::Post(std::function<void(TyaDownloadClient &)> fn)
{
    return FHandOver->Post([this, fn = std::move(fn)] { fn(*FClient); });
}

void TyaClientLink::SetPartFile(TyaFileDescriptor part)
{
    std::unique_lock<std::shared_mutex> lock(FPartLock);
    FPart = std::move(part);
}

bool TyaClientLink::WriteAt(const char *data, qint64 count, qint64 offset) const
{
    // Shared: the threads write side by side; closing waits for them.
    std::shared_lock<std::shared_mutex> lock(FPartLock);
    if (!FPart) {
        errno = EBADF;
        return false;
    }
    return FPart.WriteAll(data, count, offset);
}

void TyaClientLink::ClosePartFile()
{
    std::unique_lock<std::shared_mutex> lock(FPartLock);
    FPart.Close();
}

void TyaClientLink::Close()
{
    FStop.store(true);
    ClosePartFile();
    FHandOver->Abandon();
}
