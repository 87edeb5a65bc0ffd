/*
 * Keeps a client's last error and its response header record, and passes failures on to the
 * optional OnError and OnFailed callbacks.
 */
#include "core/download/TyaTCPClient.h"

TyaTCPClient::TyaTCPClient(QObject *owner)
    : QObject(owner)
{
}

TyaTCPClient::~TyaTCPClient() = default;

std::unique_ptr<TyaResponseHeaderInfo> TyaTCPClient::GetResponseHeaderInfoClass(const QString &) const
{
    return std::make_unique<TyaResponseHeaderInfo>();
}

TyaResponseHeaderInfo &TyaTCPClient::GetResponseHeaderInfo()
{
    // Made at the first access: a virtual call from the constructor would not reach a derived
    // class's override.
    if (!FResponseHeaderInfo)
        FResponseHeaderInfo = GetResponseHeaderInfoClass(CurrentUrl());
    return *FResponseHeaderInfo;
}

void TyaTCPClient::SetResponseHeaderInfo(const TyaResponseHeaderInfo &info)
{
    GetResponseHeaderInfo().Assign(info);
}

void TyaTCPClient::DoError(const QString &text, TyaObjectErrorType)
{
    // Stored before the callback runs, so its handler can read LastError.
    FLastError = text;
    if (OnError)
        OnError(this);
}

void TyaTCPClient::DoFailed()
{
    if (OnFailed)
        OnFailed(this);
}
