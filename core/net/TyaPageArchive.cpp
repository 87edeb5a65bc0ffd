/*
 * Turns the records of a web archive into pages that are looked up by method and URL. Load reads
 * the whole file, takes a response's method from its request, and fills a hash of pages plus a key
 * list that keeps recording order. Find and Urls only read these two, so Load must have finished
 * first.
 */
#include "core/net/TyaPageArchive.h"

#include <QFile>

namespace {

// The method of a request record's start line.
QString methodOf(const QByteArray &block)
{
    TyaHttpMessage message;
    if (!yParseHttpMessage(block, message))
        return QString();
    return QString::fromLatin1(message.StartLine.left(message.StartLine.indexOf(' ')));
}

} // namespace

// Names match in any case and the first match wins; a missing header and one with an empty value
// both give an empty string.
QString TyaArchivedPage::Header(const QString &name) const
{
    for (const QString &line : Headers) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

// So "get" with "x/a#top" and "GET" with "x/a" share the key "GET x/a".
QString TyaPageArchive::KeyOf(const QString &method, const QString &url)
{
    const qsizetype hash = url.indexOf(u'#');
    return method.toUpper() + u' ' + (hash < 0 ? url : url.left(hash));
}

bool TyaPageArchive::Load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    qint64 validEnd = 0;
    QString why;
    const QList<TyaWarcRecord> records = yReadWarcRecords(file.readAll(), &validEnd, &why);
    if (records.isEmpty()) {
        error = QStringLiteral("%1 is no web archive%2").arg(path, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return false;
    }
    if (!why.isEmpty())
        FWarning = QStringLiteral("%1: %2; the records before it are used").arg(path, why);
    // A response's method is its request's: the request names the response
    // it belongs to, or follows it.
    QHash<QByteArray, QString> methods;
    // A pass of its own, since a request may stand after the response it names.
    for (const TyaWarcRecord &record : records)
        if (record.Type() == "request")
            methods.insert(record.Field("WARC-Concurrent-To"), methodOf(record.Block));
    for (const TyaWarcRecord &record : records) {
        if (record.Type() != "response")
            continue;
        TyaHttpMessage message;
        if (!yParseHttpMessage(record.Block, message))
            continue;
        TyaArchivedPage page;
        page.Url = record.TargetUri();
        page.Method = methods.value(record.Field("WARC-Record-ID"), QStringLiteral("GET"));
        page.StatusLine = QString::fromLatin1(message.StartLine);
        // "HTTP/1.1 404 Not Found" gives 404; a line without a number there gives 0, which
        // Usable() rejects.
        page.StatusCode = page.StatusLine.section(u' ', 1, 1).toInt();
        page.Headers = message.Headers;
        page.Body = message.Body;
        page.Truncated = !record.Field("WARC-Truncated").isEmpty();
        const QString key = KeyOf(page.Method, page.Url);
        const auto known = FPages.find(key);
        if (known == FPages.end()) {
            FPages.insert(key, page);
            // Added only on first sight, so a later replacement keeps the page's place and Count()
            // counts no key twice.
            FOrder << key;
        } else if (!known->Usable() && page.Usable()) {
            // A page tried again after a failure: the answer the run went on with.
            *known = page;
        }
    }
    return true;
}

// The pointer leads into FPages, so it holds only while the archive lives and is not loaded again.
const TyaArchivedPage *TyaPageArchive::Find(const QString &method, const QString &url) const
{
    const auto it = FPages.constFind(KeyOf(method, url));
    return it == FPages.constEnd() ? nullptr : &it.value();
}

QStringList TyaPageArchive::Urls() const
{
    QStringList urls;
    for (const QString &key : FOrder) {
        const TyaArchivedPage &page = FPages[key];
        if (page.Method == u"GET")
            urls << page.Url;
    }
    return urls;
}
