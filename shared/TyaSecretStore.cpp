/*
 * Keeps passwords in the desktop keyring through libsecret and leaves only generated references in
 * the program's files. On the way to a file, a password is stored and exchanged for its reference,
 * or stays as it is when the keyring cannot take it. On the way back, a reference is looked up,
 * first in a process-wide cache and then in the keyring. Whether a keyring is running is probed
 * once per process, and the user's choice is read from settings.ini. The cache and the store have
 * separate locks, and neither may be taken twice by one thread.
 */
#include "shared/TyaSecretStore.h"

#include "shared/TyaIniFile.h"
#include "shared/TyaIniWriter.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <libsecret/secret.h>

#include <mutex>

namespace {

// The two patterns further down spell this prefix out again, so all three must change together;
// references already written to files depend on it too.
const QString kPrefix = QStringLiteral("@keyring-");

const SecretSchema *schema()
{
    // libsecret matches the schema name as well as the attribute, so renaming either makes secrets
    // stored earlier impossible to find.
    static const SecretSchema trawlex = {
        "org.trawlex.Password",
        SECRET_SCHEMA_NONE,
        {{"reference", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &trawlex;
}

// Secrets this process stored or read, both ways, so that a project's
// thousands of downloads cost one keyring call per distinct password.
struct TyaSecretCache {
    std::mutex lock;
    // byReference serves reading and byPassword serves reuse; a reference remembered as not shared
    // is entered in the first only.
    QHash<QString, QString> byReference;
    QHash<QString, QString> byPassword;

    static TyaSecretCache &Instance()
    {
        static TyaSecretCache cache;
        return cache;
    }
    void Remember(const QString &reference, const QString &password, bool shared)
    {
        std::lock_guard guard(lock);
        byReference.insert(reference, password);
        if (shared)
            byPassword.insert(password, reference);
    }
    void Forget(const QString &reference)
    {
        std::lock_guard guard(lock);
        const QString password = byReference.take(reference);
        // Several references can hold the same password, so the reverse entry goes only if it
        // points to the one being forgotten.
        if (byPassword.value(password) == reference)
            byPassword.remove(password);
    }
};

class TyaLibsecretStore final : public TyaSecretStore
{
public:
    bool KeyringAvailable() override
    {
        std::lock_guard guard(m_lock);
        // The answer is kept for the life of the process, so a keyring that starts or stops later
        // is not noticed.
        if (!m_checked) {
            m_checked = true;
            m_available = probe();
        }
        return m_available;
    }

    QString Store(const QString &label, const QString &secret) override
    {
        // KeyringAvailable takes m_lock itself and std::mutex is not recursive, so it must be
        // called before the guard below; the other way round would deadlock. Lookup and Remove
        // keep the same order.
        if (!KeyringAvailable())
            return QString();
        std::lock_guard guard(m_lock);
        // Id128 writes the UUID as 32 hexadecimal digits without braces or hyphens, which is the
        // form IsReference accepts.
        const QString reference = kPrefix + QUuid::createUuid().toString(QUuid::Id128);
        GError *error = nullptr;
        const QByteArray ref = reference.toUtf8();
        const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                                       secret.toUtf8().constData(), nullptr, &error, "reference",
                                                       ref.constData(), nullptr);
        if (error)
            g_error_free(error);
        return ok ? reference : QString();
    }

    std::optional<QString> Lookup(const QString &reference) override
    {
        if (!IsReference(reference) || !KeyringAvailable())
            return std::nullopt;
        std::lock_guard guard(m_lock);
        GError *error = nullptr;
        const QByteArray ref = reference.toUtf8();
        gchar *secret = secret_password_lookup_sync(schema(), nullptr, &error, "reference", ref.constData(), nullptr);
        if (error)
            g_error_free(error);
        // A null result covers both a failed call and a reference the keyring does not hold;
        // callers get nullopt for either.
        if (!secret)
            return std::nullopt;
        // Copied into a QString first, because libsecret's buffer must be released with
        // secret_password_free.
        QString text = QString::fromUtf8(secret);
        secret_password_free(secret);
        return text;
    }

    bool Remove(const QString &reference) override
    {
        if (!IsReference(reference) || !KeyringAvailable())
            return false;
        // The cache entry goes before the keyring is asked, so it is gone even if the removal
        // there fails.
        TyaSecretCache::Instance().Forget(reference);
        std::lock_guard guard(m_lock);
        GError *error = nullptr;
        const QByteArray ref = reference.toUtf8();
        const gboolean ok = secret_password_clear_sync(schema(), nullptr, &error, "reference", ref.constData(), nullptr);
        if (error)
            g_error_free(error);
        return ok;
    }

private:
    // Answers whether a secret service currently owns its name on the session bus.
    // TRAWLEX_SECRET_STORE=file turns the keyring off regardless, and a failed connection or call
    // counts as no keyring.
    static bool probe()
    {
        // No session bus: a server or cron. Never start one (autolaunch).
        if (qEnvironmentVariable("TRAWLEX_SECRET_STORE") == QLatin1String("file")
            || qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty())
            return false;
        GError *error = nullptr;
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (error)
            g_error_free(error);
        if (!bus)
            return false;
        // Running now, not merely startable by the bus: asking an idle bus to
        // start a keyring on a server would leave a locked one behind.
        error = nullptr;
        GVariant *reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 3000,
            nullptr, &error);
        if (error)
            g_error_free(error);
        // g_variant_get writes a gboolean, which is an int, so a C++ bool would be too small here.
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        g_object_unref(bus);
        return owned;
    }

    std::mutex m_lock;
    bool m_checked = false;
    bool m_available = false;
};

QString settingsFile()
{
    return yConfigDir() + QStringLiteral("settings.ini");
}

} // namespace

bool TyaSecretStore::IsReference(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^@keyring-[0-9a-f]{32}$"));
    return pattern.match(text).hasMatch();
}

TyaSecretStore *yGetSecretStore()
{
    static TyaLibsecretStore store;
    return &store;
}

QString yGetSecretStoreChoice()
{
    // Lower-cased so that "Keyring" in the file matches too; a missing key gives an empty choice.
    return TyaIniFile::open(settingsFile())->readString(u"Default", u"SecretStore").trimmed().toLower();
}

void ySetSecretStoreChoice(const QString &choice)
{
    yWriteIniString(settingsFile(), QStringLiteral("Default"), QStringLiteral("SecretStore"), choice);
}

bool yUseKeyring()
{
    // The choice is tested first, so the bus is not probed here unless the keyring has been
    // chosen.
    return yGetSecretStoreChoice() == QLatin1String("keyring") && yGetSecretStore()->KeyringAvailable();
}

// Gives the text to write to a file for a password. Empty passwords and existing references pass
// through unchanged, as does everything while the keyring is not in use.
QString yPasswordForFile(const QString &password, const QString &label, const QString &oldReference)
{
    if (password.isEmpty() || TyaSecretStore::IsReference(password) || !yUseKeyring())
        return password;
    TyaSecretStore *store = yGetSecretStore();
    // An unchanged password keeps its reference, which avoids a second keyring entry at each save.
    // A failed lookup gives nullopt, which equals no password, so a new entry is made; the old one
    // is not removed here.
    if (TyaSecretStore::IsReference(oldReference) && store->Lookup(oldReference) == password)
        return oldReference;
    const QString reference = store->Store(label, password);
    // The keyring refused: the 0600 file keeps it, as without a keyring.
    return reference.isEmpty() ? password : reference;
}

// Plain text is returned as it stands, so files with and without references read alike. A
// reference that cannot be resolved gives an empty string, and as that failure is not cached, the
// next call asks the keyring again.
QString yPasswordFromFile(const QString &text, bool shared)
{
    if (!TyaSecretStore::IsReference(text))
        return text;
    TyaSecretCache &cache = TyaSecretCache::Instance();
    {
        // The inner block releases the lock before the keyring call, so other threads need not
        // wait for it, and before Remember, which takes the same lock.
        std::lock_guard guard(cache.lock);
        const auto known = cache.byReference.constFind(text);
        if (known != cache.byReference.constEnd())
            return *known;
    }
    const std::optional<QString> secret = yGetSecretStore()->Lookup(text);
    if (!secret)
        return QString();
    // The shared flag counts only here: while a reference is cached, later calls return above
    // without looking at it.
    cache.Remember(text, *secret, shared);
    return *secret;
}

// Reuses one reference per password within the process, so a thousand items with the same password
// need one keyring entry. The choice in settings.ini is not consulted; Store tests only whether a
// keyring is available, and if it stores nothing the password itself is returned.
QString yKeyringReferenceFor(const QString &password, const QString &label)
{
    if (password.isEmpty() || TyaSecretStore::IsReference(password))
        return password;
    TyaSecretCache &cache = TyaSecretCache::Instance();
    {
        std::lock_guard guard(cache.lock);
        const auto known = cache.byPassword.constFind(password);
        if (known != cache.byPassword.constEnd())
            return *known;
    }
    const QString reference = yGetSecretStore()->Store(label, password);
    if (reference.isEmpty())
        return password;
    cache.Remember(reference, password, true);
    return reference;
}

QSet<QString> yKeyringReferencesIn(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("@keyring-[0-9a-f]{32}"));
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

void yDropVanishedReferences(const QString &before, const QString &after)
{
    // A set difference, so moving or repeating a reference does not matter: with A and B before
    // and only B after, A alone is removed from the keyring. Only these two texts count, not other
    // files that may hold the same reference.
    const QSet<QString> gone = yKeyringReferencesIn(before) - yKeyringReferencesIn(after);
    for (const QString &reference : gone)
        yGetSecretStore()->Remove(reference);
}

QString ySecretStoreWhere(const QString &places)
{
    if (yUseKeyring())
        return QStringLiteral("Passwords: in the desktop keyring; %1 hold references only.").arg(places);
    // Reached when the keyring is not in use; if one is available the choice must be what is
    // missing, otherwise no keyring was found.
    if (yGetSecretStore()->KeyringAvailable())
        return QStringLiteral("Passwords: in %1 (readable by you only); the desktop keyring is not chosen "
                              "(Trawlex asks once, or set [Default] SecretStore=keyring).")
            .arg(places);
    return QStringLiteral("Passwords: in %1 (readable by you only); no desktop keyring is running.").arg(places);
}
