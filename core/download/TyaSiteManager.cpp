/*
 * Keeps the list of site logins, finds the one that applies to a URL, and reads and writes the
 * list as comma-separated records. ScopeOf parses an entry's text into scheme, host and port, and
 * Covers tests a URL against that; lookup, description and login hint all build on ScopeOf, so
 * what the user is told follows the same parsing as the matching. Scopes are worked out anew at
 * each lookup, so an edited item counts at once. Passwords pass through the keyring helpers on
 * load and save, with the reference kept in the item between the two.
 */
#include "core/download/TyaSiteManager.h"

#include "core/text/yRecords.h"
#include "core/text/yTextProc.h"
#include "core/text/yUrl.h"
#include "shared/TyaSecretStore.h"
#include "shared/yAppPaths.h"
#include "shared/yAtomicFile.h"
#include "shared/yTextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Any non-zero number is true, so "-1" and "1" both are; text that is neither a word nor a number,
// an empty field included, gives def.
bool readBool(const QString &text, bool def)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v != 0 : def;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

TyaSiteManager::TyaSiteManager() = default;
TyaSiteManager::~TyaSiteManager() = default;

TyaSiteItem *TyaSiteManager::AddItem()
{
    // Items are held by pointer, so the returned one stays valid while the list grows, until it is
    // deleted or the list is cleared. The list owns it.
    FSiteItems.push_back(std::make_unique<TyaSiteItem>());
    return FSiteItems.back().get();
}

void TyaSiteManager::DeleteItem(int index)
{
    // An index out of range is ignored. After a deletion the indexes of the later items drop by
    // one.
    if (index >= 0 && index < Count())
        FSiteItems.erase(FSiteItems.begin() + index);
}

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("ftp"))
        return 21;
    // Callers pass only the login schemes, so what is left here is http.
    return 80;
}

QString withoutWww(const QString &host)
{
    // Compares case-sensitively: the host must be in lower case already.
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

const QStringList &loginSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp")};
    return schemes;
}

// 401 in an HTTP status line, 530 in an FTP answer or libcurl's text for it.
bool isLoginRefusal(const QString &message)
{
    // 401 counts only right after the HTTP version at the start of the text, while 530 counts
    // anywhere as a word of its own.
    static const QRegularExpression refusal(QStringLiteral("^HTTP/\\S+ 401\\b|\\b530\\b|Login denied|denied you to change"),
                                            QRegularExpression::CaseInsensitiveOption);
    return refusal.match(message).hasMatch();
}

} // namespace

TyaSiteManager::Scope TyaSiteManager::ScopeOf(const QString &entryUrl)
{
    Scope scope;
    QString text = entryUrl.trimmed();
    const qsizetype sep = text.indexOf(QLatin1String("://"));
    if (sep >= 0) {
        scope.Scheme = text.left(sep).toLower();
        if (!loginSchemes().contains(scope.Scheme))
            return scope;
        text = text.mid(sep + 3);
    }
    // One closing slash is forgiven; a slash still left means a path, and an "@" means user
    // details in the entry.
    if (text.endsWith(u'/'))
        text.chop(1);
    if (text.isEmpty() || text.contains(u'/') || text.contains(u'@'))
        return scope;
    // The scheme put in front only lets QUrl split host and port; scope.Scheme stays empty when
    // the entry named none.
    const QUrl parsed(QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.path().isEmpty() || parsed.hasQuery())
        return scope;
    scope.Host = withoutWww(parsed.host().toLower());
    scope.Port = parsed.port(-1);
    scope.Valid = true;
    return scope;
}

bool TyaSiteManager::Covers(const Scope &scope, const QString &url)
{
    if (!scope.Valid)
        return false;
    const QUrl target(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!loginSchemes().contains(scheme) || (!scope.Scheme.isEmpty() && scope.Scheme != scheme))
        return false;
    if (withoutWww(target.host().toLower()) != scope.Host)
        return false;
    const int port = target.port(defaultPort(scheme));
    return port == (scope.Port > 0 ? scope.Port : defaultPort(scheme));
}

QString TyaSiteManager::DescribeScope(const QString &entryUrl)
{
    const Scope scope = ScopeOf(entryUrl);
    if (!scope.Valid)
        return QStringLiteral("Matches no download: give a host name, optionally with a scheme and a port "
                              "(example.com, https://example.com, example.com:8080).");
    // QUrl gives an IPv6 host without brackets; they are put back so that the port can be told
    // apart, as in "[::1]:80".
    const QString host = scope.Host.contains(u':') ? u'[' + scope.Host + u']' : scope.Host;
    QStringList targets;
    const QStringList schemes = scope.Scheme.isEmpty() ? loginSchemes() : QStringList{scope.Scheme};
    for (const QString &scheme : schemes)
        targets << scheme + QLatin1String("://") + host + u':'
                       + QString::number(scope.Port > 0 ? scope.Port : defaultPort(scheme));
    return QStringLiteral("Matches %1 (also with \"www.\"); other ports need an entry of their own.")
        .arg(targets.join(QLatin1String(", ")));
}

int TyaSiteManager::IndexOfURL(const QString &url) const
{
    // List order decides between entries that cover the same URL. UseAuthentication plays no part
    // here, so an entry with it off still hides later ones.
    for (int i = 0; i < Count(); ++i) {
        const TyaSiteItem &item = *FSiteItems[size_t(i)];
        if (!item.Disabled && Covers(ScopeOf(item.URL), url))
            return i;
    }
    return -1;
}

QString TyaSiteManager::WithLoginHint(const QString &url, const QString &message) const
{
    // An entry that covers the URL needs no hint: the refusal is then not due to a scope that
    // failed to match.
    if (!isLoginRefusal(message) || IndexOfURL(url) >= 0)
        return message;
    const QUrl target(url.trimmed(), QUrl::TolerantMode);
    const QString host = withoutWww(target.host().toLower());
    for (const auto &item : FSiteItems) {
        const Scope scope = ScopeOf(item->URL);
        // Only the host is compared, as scheme or port must be what kept the entry from matching.
        // Both texts go into one arg call, so a "%2" inside the entry's URL is not replaced in
        // turn.
        if (!item->Disabled && scope.Valid && scope.Host == host)
            return message + QStringLiteral(" (the site login \"%1\" is not used here: %2)")
                                 .arg(item->URL.trimmed(), DescribeScope(item->URL));
    }
    return message;
}

TyaSiteItem *TyaSiteManager::FindItem(const QString &url) const
{
    const int i = IndexOfURL(url);
    return i < 0 ? nullptr : Item(i);
}

void TyaSiteManager::LoadFromStrings(const QStringList &lines, bool appendMode)
{
    if (!appendMode)
        Clear();
    QStringList records;
    ySplitRecords(lines.join(QStringLiteral("\r\n")), &records);
    for (const QString &raw : records) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QStringList fields;
        for (const QString &piece : SplitList(line, u','))
            fields << Dequote(piece, u'"');
        // Missing trailing fields read as empty, so a line with just a host gives a login that
        // uses authentication and is enabled.
        auto field = [&](int i) {
            return i < fields.size() ? yDequote(fields[i].trimmed()) : QString();
        };
        TyaSiteItem *item = AddItem();
        item->URL = field(0);
        item->UseAuthentication = readBool(field(1), true);
        item->UserName = field(2);
        const QString password = field(3);
        item->Password = yPasswordFromFile(password);
        // The reference is kept beside the password because SaveToStrings hands it back to
        // yPasswordForFile.
        if (TyaSecretStore::IsReference(password))
            item->PasswordReference = password;
        item->Disabled = readBool(field(4), false);
    }
}

void TyaSiteManager::SaveToStrings(QStringList &lines) const
{
    for (const auto &item : FSiteItems) {
        const QString password = yPasswordForFile(
            item->Password, QStringLiteral("Trawlex site login %1 %2").arg(item->URL.trimmed(), item->UserName),
            item->PasswordReference);
        // Follows what was really written: a password stored as plain text clears the old
        // reference. The item changes although the method is const, since the list holds only
        // pointers.
        item->PasswordReference = TyaSecretStore::IsReference(password) ? password : QString();
        lines << QStringList{yQuoteField(item->URL), yQuoteField(boolText(item->UseAuthentication)),
                             yQuoteField(item->UserName), yQuoteField(password),
                             yQuoteField(boolText(item->Disabled))}
                     .join(u',');
    }
}

void TyaSiteManager::LoadFromFile(const QString &fileName, bool)
{
    if (!QFile::exists(fileName))
        return;
    TyaDecodedText text;
    if (!yReadTextFile(fileName, text))
        return;
    LoadFromStrings(ySplitLines(text.text), false);
}

bool TyaSiteManager::SaveToFile(const QString &fileName) const
{
    QStringList lines;
    SaveToStrings(lines);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // Entries of lines gone since the last save leave the keyring after.
    TyaDecodedText before;
    // The old text must be read before the write below replaces it; with no readable old file
    // there is nothing to compare.
    if (!QFile::exists(fileName) || !yReadTextFile(fileName, before))
        before.text.clear();
    // Owner-only before a single password byte is written.
    if (!yWriteFileAtomic(fileName, text.toUtf8(), nullptr, TyaFileAccess::OwnerOnly))
        return false;
    // Runs only after the new file is in place: had the write failed, the old file would still
    // need its references.
    yDropVanishedReferences(before.text, text);
    return true;
}

QString TyaSiteManager::DefaultFileName()
{
    return yConfigDir() + QStringLiteral("SiteList.csv");
}
