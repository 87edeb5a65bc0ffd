/*
 * Talks to a Redis server through hiredis, one blocking call at a time, and copies each answer
 * into the caller's own reply type. Parse turns the address text into host, port and database;
 * Connect stores that address and Open makes the connection from it. Command sends on this
 * connection and, when it is gone, goes back to Open with the stored address until its time is up.
 * Eval is built on two Command calls. The one hiredis context is shared by them all, and a null
 * context means there is no connection.
 */
#include "TyaRedisLink.h"

#include <QCryptographicHash>
#include <QThread>
#include <QUrl>

#include <hiredis/hiredis.h>

#include <chrono>

namespace {

// Deep copy, so the hiredis reply can be freed right after the call. Strings are copied by length
// and may hold zero bytes. Nil, and kinds not listed here, come out as Nil.
TyaRedisReply convert(const redisReply *r)
{
    TyaRedisReply out;
    switch (r->type) {
    case REDIS_REPLY_STRING:
        out.Type = TyaRedisReply::Text;
        out.Bytes = QByteArray(r->str, int(r->len));
        break;
    case REDIS_REPLY_STATUS:
        out.Type = TyaRedisReply::Status;
        out.Bytes = QByteArray(r->str, int(r->len));
        break;
    case REDIS_REPLY_ERROR:
        out.Type = TyaRedisReply::Error;
        out.Bytes = QByteArray(r->str, int(r->len));
        break;
    case REDIS_REPLY_INTEGER:
        out.Type = TyaRedisReply::Integer;
        out.Number = r->integer;
        break;
    case REDIS_REPLY_ARRAY:
        out.Type = TyaRedisReply::Array;
        // Arrays may hold arrays, so each element goes through the same conversion, in order.
        for (size_t i = 0; i < r->elements; ++i)
            out.Items.push_back(convert(r->element[i]));
        break;
    default:
        break;
    }
    return out;
}

} // namespace

bool TyaRedisAddress::Parse(const QString &text, TyaRedisAddress &address, QString &error)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString path = url.path();
    bool ok = true;
    // No path or a bare "/" means database 0; "/2" gives 2, while "/x" clears ok and is refused
    // below.
    const int db = path.isEmpty() || path == u"/" ? 0 : path.mid(1).toInt(&ok);
    if (!url.isValid() || url.scheme() != u"redis" || url.host().isEmpty() || !ok || db < 0 ||
        !url.userInfo().isEmpty() || url.hasQuery()) {
        error = QStringLiteral("--cluster needs redis://HOST:PORT/DB, not \"%1\"").arg(text);
        return false;
    }
    address.Host = url.host();
    address.Port = url.port(6379);
    address.Database = db;
    return true;
}

TyaRedisLink::~TyaRedisLink()
{
    Close();
}

void TyaRedisLink::Close()
{
    if (FContext)
        redisFree(FContext);
    // The cleared pointer makes a second Close harmless and tells Command to reconnect.
    FContext = nullptr;
}

bool TyaRedisLink::Connect(const TyaRedisAddress &address, QString &error)
{
    // Kept even if Open fails, since later reconnects read the address from here.
    FAddress = address;
    return Open(error);
}

bool TyaRedisLink::Open(QString &error)
{
    Close();
    const QByteArray host = FAddress.Host.toUtf8();
    const timeval timeout{5, 0};
    FContext = redisConnectWithTimeout(host.constData(), FAddress.Port, timeout);
    // hiredis may hand back a context that carries an error; its text must be read before Close
    // frees it.
    if (!FContext || FContext->err) {
        error = QStringLiteral("cannot reach Redis at %1:%2: %3")
                    .arg(FAddress.Host)
                    .arg(FAddress.Port)
                    .arg(FContext ? QString::fromUtf8(FContext->errstr) : QStringLiteral("out of memory"));
        Close();
        return false;
    }
    // An answer that does not come is a lost server, not a wait for ever.
    const timeval commandTimeout{20, 0};
    redisSetTimeout(FContext, commandTimeout);
    // A new connection starts in database 0, so the choice is made again at each Open, reconnects
    // included.
    if (FAddress.Database != 0) {
        auto *r = static_cast<redisReply *>(redisCommand(FContext, "SELECT %d", FAddress.Database));
        const bool ok = r && r->type != REDIS_REPLY_ERROR;
        if (r) {
            if (!ok)
                error = QStringLiteral("Redis refused database %1: %2").arg(FAddress.Database).arg(QString::fromUtf8(r->str));
            freeReplyObject(r);
        } else {
            error = QStringLiteral("Redis closed the connection");
        }
        if (!ok) {
            Close();
            return false;
        }
    }
    return true;
}

bool TyaRedisLink::Command(const QList<QByteArray> &args, TyaRedisReply &reply, QString &error)
{
    // The pointers borrow the bytes of args, which stay unchanged through all resends.
    std::vector<const char *> argv;
    std::vector<size_t> lengths;
    for (const QByteArray &a : args) {
        argv.push_back(a.constData());
        lengths.push_back(size_t(a.size()));
    }
    reply = TyaRedisReply();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReconnectMs);
    for (;;) {
        if (FContext) {
            ++FOperations;
            auto *r = static_cast<redisReply *>(
                redisCommandArgv(FContext, int(argv.size()), argv.data(), lengths.data()));
            if (r) {
                reply = convert(r);
                freeReplyObject(r);
                // A server that has just come back reads its data first:
                // wait for it as for a lost connection.
                const bool loading = reply.IsError() && reply.Bytes.startsWith("LOADING");
                // Any other error answer ends the command at once; reply keeps it, so Eval can
                // look at its text.
                if (reply.IsError() && !loading) {
                    error = QStringLiteral("Redis: %1").arg(reply.ToString());
                    return false;
                }
                if (!loading)
                    return true;
                error = QStringLiteral("Redis: %1").arg(reply.ToString());
                if (std::chrono::steady_clock::now() >= deadline)
                    return false;
                QThread::msleep(250);
                continue;
            }
            // No reply at all means the connection failed or timed out, and hiredis cannot use
            // that context again.
            error = QStringLiteral("lost the connection to Redis: %1").arg(QString::fromUtf8(FContext->errstr));
            Close();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(250);
        QString openError;
        if (Open(openError))
            ++FReconnects;
        else
            error = openError;
    }
}

bool TyaRedisLink::Eval(const QByteArray &script, const QList<QByteArray> &keys, const QList<QByteArray> &args,
                        TyaRedisReply &reply, QString &error)
{
    // Redis names a cached script by the SHA-1 of its text in hex.
    const QByteArray sha = QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex();
    // Both commands take the key count, then the keys, then the arguments.
    QList<QByteArray> tail{QByteArray::number(keys.size())};
    tail << keys << args;
    if (Command(QList<QByteArray>{"EVALSHA", sha} << tail, reply, error))
        return true;
    if (!reply.IsError() || !reply.Bytes.startsWith("NOSCRIPT"))
        return false;
    // EVAL also caches the script, so the next call finds it by digest.
    return Command(QList<QByteArray>{"EVAL", script} << tail, reply, error);
}
