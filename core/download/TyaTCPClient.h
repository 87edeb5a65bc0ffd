#pragma once
// The protocol-neutral base of a transfer client: its last error, its
// response header record and the error notifications. Lives on the
// controlling thread.

#include "core/download/TyaResponseHeaderInfo.h"
#include "core/base/TyaPersistentState.h"
#include "shared/yObjectTypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

enum TyaClientState {
    ycsNone = 0,
    ycsCreate = 1,
    ycsConnected = 2,
    ycsDisConnected = 3,
    ycsWork = 4,
    ycsWorkBegin = 5,
    ycsWorkEnd = 6,
    ycsFinished = 7,
    ycsError = 8,
    ycsFailed = 9,
    ycsTerminated = 10
};

class TyaTCPClient : public QObject
{
public:
    using TyaClientNotify = std::function<void(TyaTCPClient *)>;

    explicit TyaTCPClient(QObject *owner = nullptr);
    ~TyaTCPClient() override;

    QString LastError() const { return FLastError; }
    TyaResponseHeaderInfo &GetResponseHeaderInfo();
    // The client's record := a copy of a thread's record.
    void SetResponseHeaderInfo(const TyaResponseHeaderInfo &info);

    TyaClientNotify OnError;
    TyaClientNotify OnFailed;

protected:
    // A new, empty record of the kind the URL needs.
    virtual std::unique_ptr<TyaResponseHeaderInfo> GetResponseHeaderInfoClass(const QString &url) const;
    virtual void DoError(const QString &text, TyaObjectErrorType errorType);
    virtual void DoFailed();
    virtual void ReceiveHeader() {}
    virtual void Redirect(const QString &) {}
    virtual QString CurrentUrl() const { return QString(); }

    QString FLastError;
    std::unique_ptr<TyaResponseHeaderInfo> FResponseHeaderInfo;
};
