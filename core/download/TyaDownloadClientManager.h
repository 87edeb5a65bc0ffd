#pragma once
// The pool of transfer clients of one download controller. A client leaves
// the pool when it ends or is stopped and is freed on the next turn of the
// event loop; its threads' late reports are dropped by its closed link.

#include "core/download/TyaFileDownload.h"
#include "shared/TyaObjectManager.h"

class TyaDownloadClientManager : public TyaObjectManager
{
public:
    TyaDownloadClientManager();
    ~TyaDownloadClientManager() override;

    TyaFileDownload *GetAvailableClient(int maxCount, QObject *owner);
    TyaFileDownload *Client(int index) const;
    // Stops the client, takes it out of the pool and frees it later.
    void StopAndRemove(TyaFileDownload *client);

protected:
    QObject *CreateObject(QObject *owner) override;
    void StopAll() override;

private:
    void Release(TyaDownloadClient *client);
};
