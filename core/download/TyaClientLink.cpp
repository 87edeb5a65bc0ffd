#include "core/download/TyaClientLink.h"

#include "core/download/TyaDownloadClient.h"

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FHandOver(TyaSyncHandOver::Create(client))
{
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    // The hand-over drops the call once closed, so FClient is alive
    // whenever it runs (closing happens on the controlling thread).
    return FHandOver->Run([this, &fn] { fn(*FClient); });
}

void TyaClientLink::Close()
{
    FStop.store(true);
    FHandOver->Abandon();
}
