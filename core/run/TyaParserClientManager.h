#pragma once
// The client pool of one step: at most ThreadCount clients are alive at a
// time. The pool owns its clients: a client leaves the list of live ones
// when its page ends (DropClient, the slot is free again) and is freed when
// its thread has ended (FreeClient) or when the pool terminates.

#include "shared/TyaObjectManager.h"

#include <QSet>

#include <functional>

class TyaCustomParserController;
class TyaParserClient;

class TyaParserClientManager : public TyaObjectManager
{
public:
    explicit TyaParserClientManager(TyaCustomParserController *controller);
    ~TyaParserClientManager() override;

    // A new client, or nullptr when max clients are alive or the pool is
    // terminating.
    TyaParserClient *GetAvailableClient(int max);

    // The client's page has ended: its slot is free.
    void DropClient(TyaParserClient *client);
    // The client's thread has ended: the client is freed.
    void FreeClient(TyaParserClient *client);

    // Every client is stopped (its thread detached) and freed.
    void TerminateClients() { Terminate(); }

    // A slot became free (the step may start another page).
    std::function<void()> OnSlotFreed;

protected:
    QObject *CreateObject(QObject *owner) override;
    void StopAll() override;

private:
    TyaCustomParserController *FController;
    QSet<TyaParserClient *> FOwned;  // live and ended clients not yet freed
};
