#pragma once
// A failed request inside a transfer thread; caught there, never beyond.
#include <QString>

#include <stdexcept>

class TyaTransferError : public std::runtime_error
{
public:
    TyaTransferError(const QString &message, int responseCode)
        : std::runtime_error(message.toStdString()), FResponseCode(responseCode)
    {
    }
    int ResponseCode() const { return FResponseCode; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    int FResponseCode;
};
