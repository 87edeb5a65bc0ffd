/*
 * Builds the transfer clients for the pool and takes them out again. A client that ends by itself
 * comes back through its OnEnd or OnFree callback into Release; StopAndRemove and StopAll stop it
 * first. These paths free it with deleteLater, since the call may come from inside the client's
 * own callback, while the destructor deletes directly.
 */
#include "core/download/TyaDownloadClientManager.h"

TyaDownloadClientManager::TyaDownloadClientManager() = default;

TyaDownloadClientManager::~TyaDownloadClientManager()
{
    SetDestroying();
    // The loop walks a copy and FList is emptied first, so a callback raised by Stop cannot change
    // the list being walked.
    const QList<QObject *> clients = FList;
    FList.clear();
    for (QObject *object : clients) {
        auto *client = static_cast<TyaFileDownload *>(object);
        client->Stop();
        delete client;
    }
}

QObject *TyaDownloadClientManager::CreateObject(QObject *owner)
{
    auto *client = new TyaFileDownload(owner);
    client->OnEnd = [this](TyaTCPClient *c) {
        if (!FOnTerminate)
            Release(static_cast<TyaDownloadClient *>(c));
    };
    client->OnFree = [this](TyaTCPClient *c) {
        if (!FOnTerminate)
            Release(static_cast<TyaDownloadClient *>(c));
    };
    return client;
}

void TyaDownloadClientManager::Release(TyaDownloadClient *client)
{
    // Asked before Delete: OnEnd and OnFree may both come for one client, and only a call that
    // still finds it listed schedules the freeing.
    const bool listed = Contains(client);
    Delete(client);
    if (listed)
        client->deleteLater();
}

TyaFileDownload *TyaDownloadClientManager::GetAvailableClient(int maxCount, QObject *owner)
{
    return static_cast<TyaFileDownload *>(GetAvailable(maxCount, owner));
}

TyaFileDownload *TyaDownloadClientManager::Client(int index) const
{
    const QList<QObject *> clients = Objects();
    return index >= 0 && index < clients.size() ? static_cast<TyaFileDownload *>(clients[index]) : nullptr;
}

void TyaDownloadClientManager::StopAndRemove(TyaFileDownload *client)
{
    if (!client)
        return;
    client->Stop();
    Release(client);
}

void TyaDownloadClientManager::StopAll()
{
    const QList<QObject *> clients = Objects();
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        auto *client = static_cast<TyaFileDownload *>(clients[i]);
        client->Stop();
        Delete(client);
        client->deleteLater();
    }
}
