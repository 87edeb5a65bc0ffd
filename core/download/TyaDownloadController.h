#pragma once
// The one object a program holds to download a list of files: the list, a
// queue of pending items and a pool of transfer clients, at most
// DownloadThreadCount of them at a time. Lives on the controlling thread;
// every notification comes there.

#include "core/download/TyaDownloadControllerInfo.h"
#include "core/download/TyaDownloadHelper.h"
#include "core/download/TyaSiteManager.h"

#include <QObject>

#include <functional>

class TyaDownloadController : public QObject
{
public:
    using TyaNotify = std::function<void(TyaDownloadController *)>;
    using TyaItemNotify = std::function<void(TyaDownloadItem *)>;
    using TyaUrlFlagNotify = std::function<void(const QString &url, bool &flag)>;

    explicit TyaDownloadController(QObject *owner = nullptr);
    ~TyaDownloadController() override;

    TyaDownloadItem *AddTask(const QString &url, const QString &localFileName, TyaPersistentState state,
                             const QString &referer, const QString &saveTo, bool checkExists);
    void AddPendingItem(TyaDownloadItem *item) { FHelper->AddPendingItem(item); }
    bool DeleteTask(int itemIndex, bool forceDelete);
    void Start(TyaDownloadMode mode);
    void Stop();
    void Reset();
    void Clear(bool forceClear);
    void LoadFromFile(const QString &fileName, bool appendMode);
    void LoadFromStrings(const QStringList &lines, bool appendMode, bool initReferer, bool checkSiteItem);
    bool SaveToFile(const QString &fileName) const;
    void SaveToStrings(QStringList &lines) const;
    int GetRealDownloadCount(TyaDownloadMode mode) const;
    int DownloadItemCount() const { return FHelper->ItemCount(); }
    bool CheckIndex(int index) const { return FHelper->Items().CheckIndex(index); }
    TyaDownloadItem *Item(int index) const { return FHelper->Items().Item(index); }
    void BeginUpdate() { ++FHelper->FLockUpdateCount; }
    void EndUpdate() { --FHelper->FLockUpdateCount; }

    TyaObjectState State() const { return FState; }
    TyaDownloadControllerInfo &DownloadInfo() { return FDownloadInfo; }
    TyaDownloadHelper &Helper() { return *FHelper; }
    TyaSiteManager &SiteManager() { return FSiteManager; }
    QString LastError() const { return FLastError; }
    // Credentials of the site-login list for the item's URL.
    void ApplySiteLogin(TyaDownloadItem *item) const;

    TyaNotify OnAllFinished;
    TyaUrlFlagNotify OnBeforeDownload;  // allow: true on entry, false vetoes
    TyaUrlFlagNotify OnAfterDownload;   // flag: false on entry, not used
    TyaNotify OnError;
    std::function<void(TyaDownloadClient *)> OnProgressChange;
    TyaItemNotify OnTaskStateChanged;
    TyaNotify OnStateChanged;
    TyaItemNotify OnTaskFileSizeChanged;

    // Raised by the helper.
    virtual void DoError(const QString &text);
    virtual void DoAllFinished();
    virtual void DoBeforeDownload(const QString &url, bool &allow);
    virtual void DoAfterDownload(const QString &url);
    void SetState(TyaObjectState state);

private:
    TyaDownloadControllerInfo FDownloadInfo;
    std::unique_ptr<TyaDownloadHelper> FHelper;
    TyaSiteManager FSiteManager;
    TyaObjectState FState = yosNone;
    QString FLastError;
};
