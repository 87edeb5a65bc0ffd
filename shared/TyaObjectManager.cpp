/*
 * Limits how many listed objects exist at a time and tracks them until they are taken out again.
 * The list methods guard FList with FLock directly, not through the OnLock and OnUnLock hooks.
 */
#include "shared/TyaObjectManager.h"

TyaObjectManager::TyaObjectManager() = default;

TyaObjectManager::~TyaObjectManager()
{
    FDestroying = true;
}

void TyaObjectManager::Lock()
{
    if (FDestroying)
        return;
    // Set both hooks or neither: with only one, a hook would be paired with the manager's own
    // mutex.
    if (OnLock)
        OnLock();
    else
        FLock.lock();
}

void TyaObjectManager::UnLock()
{
    if (FDestroying)
        return;
    if (OnUnLock)
        OnUnLock();
    else
        FLock.unlock();
}

QObject *TyaObjectManager::GetAvailable(int maxCount, QObject *owner)
{
    if (FOnTerminate)
        return nullptr;
    // Held across the count and the append, so two threads cannot both take the last place. The
    // mutex is recursive, so CreateObject may call back into the manager on this thread.
    QMutexLocker locker(&FLock);
    if (FList.size() >= maxCount)
        return nullptr;
    QObject *object = CreateObject(owner);
    if (object)
        FList.append(object);
    return object;
}

void TyaObjectManager::Delete(QObject *object, bool delObj)
{
    QMutexLocker locker(&FLock);
    if (!delObj) {
        if (!FList.isEmpty())
            FList.removeFirst();
        return;
    }
    FList.removeOne(object);
}

void TyaObjectManager::Terminate()
{
    FOnTerminate = true;
    // Called without FLock held.
    StopAll();
    FOnTerminate = false;
}

void TyaObjectManager::Clear()
{
    QMutexLocker locker(&FLock);
    FList.clear();
}

int TyaObjectManager::GetCount() const
{
    QMutexLocker locker(&FLock);
    return int(FList.size());
}

bool TyaObjectManager::Contains(QObject *object) const
{
    QMutexLocker locker(&FLock);
    return FList.contains(object);
}

QList<QObject *> TyaObjectManager::Objects() const
{
    QMutexLocker locker(&FLock);
    return FList;
}
