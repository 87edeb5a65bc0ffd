#pragma once
// A lock-guarded pool of live worker objects: a new object is made on
// request only while fewer than a given number are alive. The list does not
// own its objects; subclasses decide how they are made, stopped and freed.

#include <QList>
#include <QObject>
#include <QRecursiveMutex>

#include <functional>

class TyaObjectManager
{
public:
    TyaObjectManager();
    virtual ~TyaObjectManager();
    TyaObjectManager(const TyaObjectManager &) = delete;
    TyaObjectManager &operator=(const TyaObjectManager &) = delete;

    // Both do nothing while the manager is being destroyed; a hook, when
    // set, replaces the manager's own lock.
    void Lock();
    void UnLock();

    // A new object, or nullptr while terminating or when maxCount objects
    // are alive already.
    QObject *GetAvailable(int maxCount, QObject *owner);
    // Takes object out of the list (with delObj false: the first entry).
    // The object itself is not freed.
    void Delete(QObject *object, bool delObj = true);
    // Stops every object through StopAll with GetAvailable refused meanwhile.
    void Terminate();
    void Clear();
    int GetCount() const;
    bool Contains(QObject *object) const;
    QList<QObject *> Objects() const;  // a copy, for iterating safely
    bool Terminating() const { return FOnTerminate; }

    std::function<void()> OnLock;
    std::function<void()> OnUnLock;

protected:
    virtual QObject *CreateObject(QObject *owner) = 0;
    virtual void StopAll() {}
    void SetDestroying() { FDestroying = true; }

    mutable QRecursiveMutex FLock;
    bool FOnTerminate = false;
    bool FDestroying = false;
    QList<QObject *> FList;
};
