#pragma once
// A web archive read back for replay: every response record by method and
// URL (a fragment does not count), answered as it was recorded. Loaded once
// on the thread that starts a replay, then only read (any thread).

#include "core/net/yWarcFormat.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct TyaArchivedPage
{
    QString Url;
    QString Method;
    int StatusCode = 0;
    QString StatusLine;
    QStringList Headers;
    QByteArray Body;
    bool Truncated = false;

    QString Header(const QString &name) const;
    // A whole answer below 400.
    bool Usable() const { return StatusCode > 0 && StatusCode < 400 && !Truncated; }
};

class TyaPageArchive
{
public:
    // false with error when the file cannot be read or holds no record; a
    // cut-off last record is skipped (Warning() says so).
    bool Load(const QString &path, QString &error);
    // nullptr when the archive holds no such page. Of several records of a
    // method and URL (a page tried again) the first usable one counts, else
    // the first.
    const TyaArchivedPage *Find(const QString &method, const QString &url) const;
    // The URLs of the archive's GET responses, in recording order.
    QStringList Urls() const;
    int Count() const { return int(FOrder.size()); }
    QString Warning() const { return FWarning; }

private:
    static QString KeyOf(const QString &method, const QString &url);

    QHash<QString, TyaArchivedPage> FPages;
    QStringList FOrder; // keys
    QString FWarning;
};
