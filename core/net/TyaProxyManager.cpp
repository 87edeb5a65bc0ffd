#include "core/net/TyaProxyManager.h"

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

TyaProxyItem TyaProxyManager::AddItem(const QString &proxyText)
{
    TyaProxyItem item = TyaProxyItem::FromText(proxyText);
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
            items.append(TyaProxyItem::FromText(line));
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
    return yWriteTextFile(path, text);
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
