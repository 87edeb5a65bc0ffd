/*
 * Creates the clients of one step, wires their callbacks to the pool and the controller's run
 * lock, and decides when each is released. A client is in FOwned until its release, and whoever
 * removes it from there makes the one Release call. DropClient and FreeClient can therefore both
 * run for the same client.
 */
#include "core/run/TyaParserClientManager.h"

#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaParserClient.h"

TyaParserClientManager::TyaParserClientManager(TyaCustomParserController *controller)
    : FController(controller)
{
}

TyaParserClientManager::~TyaParserClientManager()
{
    // Called here because a base class destructor can no longer reach this override.
    StopAll();
    SetDestroying();
}

TyaParserClient *TyaParserClientManager::GetAvailableClient(int max)
{
    return static_cast<TyaParserClient *>(GetAvailable(max, nullptr));
}

QObject *TyaParserClientManager::CreateObject(QObject *)
{
    auto *client = new TyaParserClient(FController);
    client->OnEnd = [this](TyaParserClient *c) { DropClient(c); };
    client->OnFree = [this](TyaParserClient *c) { FreeClient(c); };
    client->OnLock = [this] { FController->CurLock(); };
    client->OnUnLock = [this] { FController->CurUnLock(); };
    FOwned.insert(client);
    return client;
}

void TyaParserClientManager::DropClient(TyaParserClient *client)
{
    Delete(client);
    // A client whose thread never started has nothing left to wait for.
    if (!client->ParserThread() && FOwned.remove(client))
        client->Release();
    if (OnSlotFreed)
        OnSlotFreed();
}

void TyaParserClientManager::FreeClient(TyaParserClient *client)
{
    // Read before Delete: a client that DropClient already took off the list has had its slot
    // announced.
    const bool wasLive = Contains(client);
    Delete(client);
    if (FOwned.remove(client))
        client->Release();
    if (wasLive && OnSlotFreed)
        OnSlotFreed();
}

void TyaParserClientManager::StopAll()
{
    QMutexLocker locker(&FLock);
    // Both lists are emptied before any client stops, so a callback arriving meanwhile finds
    // nothing to release twice.
    const QSet<TyaParserClient *> clients = FOwned;
    FOwned.clear();
    FList.clear();
    for (TyaParserClient *client : clients) {
        client->Stop(true);
        client->Release();
    }
}
