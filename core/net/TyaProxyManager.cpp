#include "core/net/TyaProxyManager.h"

#include "shared/TyaSecretStore.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

bool isBlank(const QString &line)
{
    for (QChar c : line)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

namespace {

// An entry with a keyring reference for its password gets the password.
TyaProxyItem parseEntry(const QString &text)
{
    TyaProxyItem item = TyaProxyItem::FromText(text);
    if (TyaSecretStore::IsReference(item.ProxyPassword()))
        item.SetProxyPassword(yPasswordFromFile(item.ProxyPassword()));
    return item;
}

// Where the password field of an entry line lies: after the optional
// scheme, between the third and fourth ":" (or to the end); -1 when the
// line has no such field.
qsizetype passwordField(const QString &line, qsizetype &length)
{
    const qsizetype mark = line.indexOf(QLatin1String("://"));
    qsizetype at = mark > 0 ? mark + 3 : 0;
    for (int colons = 0; colons < 3; ++colons) {
        at = line.indexOf(u':', at);
        if (at < 0)
            return -1;
        ++at;
    }
    const qsizetype end = line.indexOf(u':', at);
    length = (end < 0 ? line.size() : end) - at;
    return at;
}

} // namespace

QString TyaProxyManager::TextForFile(const QString &text)
{
    if (!yUseKeyring())
        return text;
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        const TyaProxyItem item = TyaProxyItem::FromText(line);
        const QString password = item.ProxyPassword();
        if (password.isEmpty() || TyaSecretStore::IsReference(password))
            continue;
        qsizetype length = 0;
        const qsizetype at = passwordField(line, length);
        if (at < 0)
            continue;
        const QString stored = yPasswordForFile(
            password, QStringLiteral("Trawlex proxy %1:%2 %3").arg(item.ProxyServer()).arg(item.ProxyPort()).arg(item.ProxyUserName()));
        if (stored == password)
            continue;  // the keyring refused: the line stays as typed
        // The field as typed may hold blanks around the password.
        const qsizetype inField = line.mid(at, length).indexOf(password);
        if (inField >= 0)
            line.replace(at + inField, password.size(), stored);
    }
    return lines.join(u'\n');
}

TyaProxyItem TyaProxyManager::AddItem(const QString &proxyText)
{
    TyaProxyItem item = parseEntry(proxyText);
    std::lock_guard guard(FLock);
    FItems.append(item);
    return item;
}

void TyaProxyManager::LoadFromStrings(const QStringList *strings)
{
    if (!strings)
        return;
    // Parse outside the lock; readers only wait for the swap.
    QList<TyaProxyItem> items;
    items.reserve(strings->size());
    for (const QString &line : *strings)
        if (!isBlank(line))
            items.append(parseEntry(line));
    std::lock_guard guard(FLock);
    FItems.swap(items);
}

bool TyaProxyManager::LoadFromFile(const QString &path)
{
    TyaDecodedText decoded;
    if (!yReadTextFile(path, decoded))
        return false;
    const QStringList lines = ySplitLines(decoded.text);
    LoadFromStrings(&lines);
    return true;
}

void TyaProxyManager::Clear()
{
    std::lock_guard guard(FLock);
    FItems.clear();
}

std::optional<TyaProxyItem> TyaProxyManager::GetAItem() const
{
    if (!Enabled())
        return std::nullopt;
    std::lock_guard guard(FLock);
    if (FItems.isEmpty())
        return std::nullopt;
    // One generator for the process, seeded once and safe to share between
    // threads; reseeding from the clock per call made every thread that
    // drew in the same second pick the same proxy.
    const auto index = QRandomGenerator::global()->bounded(FItems.size());
    return FItems.at(index);
}

int TyaProxyManager::Count() const
{
    std::lock_guard guard(FLock);
    return int(FItems.size());
}

QList<TyaProxyItem> TyaProxyManager::Items() const
{
    std::lock_guard guard(FLock);
    return FItems;
}

bool TyaProxyManager::SaveTextToFile(const QString &path, const QString &text)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The atomic writer keeps the permissions of the file it replaces, so make
    // sure that file exists with owner-only access before any secret goes in.
    QFile file(path);
    if (file.exists()) {
        if (!file.setPermissions(ownerOnly))
            return false;
    } else {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return false;
        file.close();
    }
    // References the file held before and the new text lacks are dropped
    // from the keyring once the new text is written.
    TyaDecodedText old;
    if (!yReadTextFile(path, old))
        old.text.clear();
    const QString stored = TextForFile(text);
    if (!yWriteTextFile(path, stored))
        return false;
    yDropVanishedReferences(old.text, stored);
    return true;
}

QString TyaProxyManager::DefaultFile()
{
    return yConfigDir() + QStringLiteral("ProxyList.txt");
}

TyaProxyManager *yGetProxyManager()
{
    static TyaProxyManager manager;
    return &manager;
}
