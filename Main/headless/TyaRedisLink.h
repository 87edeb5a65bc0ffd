#pragma once
// One connection to the Redis server of a job shared by several machines
// (hiredis, blocking, on the thread that owns it). A command that finds the
// connection lost reconnects and is sent again for up to ReconnectMs, so a
// restarted server costs a pause, not the job; scripts are sent by their
// digest and loaded again when the server has forgotten them.
//
// Commands sent twice after a lost answer must do no harm: the job's
// scripts check their leases before they change anything.

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

struct redisContext;

struct TyaRedisReply {
    enum Kind { Nil, Text, Integer, Array, Status, Error };
    Kind Type = Nil;
    QByteArray Bytes;   // Text, Status, Error
    long long Number = 0;
    std::vector<TyaRedisReply> Items;

    bool IsError() const { return Type == Error; }
    QString ToString() const { return QString::fromUtf8(Bytes); }
};

struct TyaRedisAddress {
    QString Host;
    int Port = 6379;
    int Database = 0;
    // "redis://HOST:PORT/DB" (port and database optional); false with error
    // when the text is no such address.
    static bool Parse(const QString &text, TyaRedisAddress &address, QString &error);
};

class TyaRedisLink
{
public:
    TyaRedisLink() = default;
    ~TyaRedisLink();
    TyaRedisLink(const TyaRedisLink &) = delete;
    TyaRedisLink &operator=(const TyaRedisLink &) = delete;

    bool Connect(const TyaRedisAddress &address, QString &error);
    // False with error when the server answered with an error or could not
    // be reached again in time.
    bool Command(const QList<QByteArray> &args, TyaRedisReply &reply, QString &error);
    // EVALSHA, falling back to loading the script.
    bool Eval(const QByteArray &script, const QList<QByteArray> &keys, const QList<QByteArray> &args,
              TyaRedisReply &reply, QString &error);

    // Commands sent (for the figures of a run).
    long long Operations() const { return FOperations; }
    // Times the connection was made again after a loss.
    int Reconnects() const { return FReconnects; }

    int ReconnectMs = 60000;

private:
    bool Open(QString &error);
    void Close();

    TyaRedisAddress FAddress;
    redisContext *FContext = nullptr;
    long long FOperations = 0;
    int FReconnects = 0;
};
