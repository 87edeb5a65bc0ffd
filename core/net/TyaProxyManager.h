#pragma once
// The process-wide list of HTTP proxies. The main thread fills and switches
// it; worker threads only draw from it with GetAItem, which hands out a copy
// taken under the lock, so a reload never frees what a worker reads.

#include "core/net/TyaProxyItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

class TyaProxyManager
{
public:
    TyaProxyManager() = default;
    TyaProxyManager(const TyaProxyManager &) = delete;
    TyaProxyManager &operator=(const TyaProxyManager &) = delete;

    // Appends an entry parsed from proxyText and answers a copy of it. A text
    // that is empty after trimming still appends an item (empty server).
    TyaProxyItem AddItem(const QString &proxyText);

    // Replaces the list with one entry per line that is not blank.
    // Does nothing for nullptr.
    void LoadFromStrings(const QStringList *strings);
    void LoadFromStrings(const QStringList &strings) { LoadFromStrings(&strings); }

    // Loads "ProxyList.txt"-style text (byte-order mark, UTF-8 or the legacy
    // code page). A file that cannot be read leaves the list as it is and
    // answers false.
    bool LoadFromFile(const QString &path);

    void Clear();

    // A copy of an entry picked uniformly at random; none when disabled or
    // empty. Safe from any thread.
    std::optional<TyaProxyItem> GetAItem() const;

    bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool value) { FEnabled.store(value, std::memory_order_relaxed); }

    int Count() const;
    QList<TyaProxyItem> Items() const;   // snapshot copy

    // Writes the list text (one entry per line, as the user typed it) to a
    // file readable by its owner only: entries may carry passwords. With the
    // desktop keyring in use, each password goes there and the line keeps a
    // reference in its place (read back as the password).
    static bool SaveTextToFile(const QString &path, const QString &text);
    // The text as SaveTextToFile writes it.
    static QString TextForFile(const QString &text);

    // "ProxyList.txt" beside the executable.
    static QString DefaultFile();

private:
    mutable std::mutex FLock;
    QList<TyaProxyItem> FItems;
    std::atomic<bool> FEnabled{false};
};

// The process-wide list, created on first use (thread-safe).
TyaProxyManager *yGetProxyManager();
