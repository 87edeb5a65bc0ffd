#pragma once
// Where passwords of site logins, proxies and projects are kept: the
// desktop's Secret Service (libsecret) when one answers on the session bus
// and the user chose it ("[Default] SecretStore=keyring"), otherwise the
// 0600 files themselves. A file then holds a reference ("@keyring-" and 32
// hex digits) in place of the password. Secrets never reach a log line.
// Process-wide, any thread (calls are serialised); made on first use.

#include <QSet>
#include <QString>

#include <optional>

class TyaSecretStore
{
public:
    virtual ~TyaSecretStore() = default;

    // A Secret Service answered (checked once, lazily).
    virtual bool KeyringAvailable() = 0;
    // Keeps secret under a new reference; empty on failure.
    virtual QString Store(const QString &label, const QString &secret) = 0;
    // The secret of a reference; none when the keyring lacks it or is gone.
    virtual std::optional<QString> Lookup(const QString &reference) = 0;
    virtual bool Remove(const QString &reference) = 0;

    static bool IsReference(const QString &text);
};

// The process's store: libsecret, or one that never has a keyring when no
// session bus is set or TRAWLEX_SECRET_STORE=file (the tests' default).
TyaSecretStore *yGetSecretStore();

// The user's choice in settings.ini: "keyring", "file", or empty (not asked).
QString yGetSecretStoreChoice();
void ySetSecretStoreChoice(const QString &choice);

// Passwords are written to the keyring now (available and chosen).
bool yUseKeyring();

// What a file holds for a password: a reference when the keyring is used
// (an existing reference whose secret is unchanged is kept), else the
// password itself. label names the entry for the user ("Trawlex site login
// example.com").
QString yPasswordForFile(const QString &password, const QString &label, const QString &oldReference = QString());
// A password read from a file: references resolved (empty when the keyring
// lacks it), anything else as it is. shared: the reference may be handed
// out again by yKeyringReferenceFor (project files, whose entries are
// shared by their downloads; the site and proxy lists own theirs).
QString yPasswordFromFile(const QString &text, bool shared = false);

// The keyring references a file's text holds.
QSet<QString> yKeyringReferencesIn(const QString &text);
// After a file's text went from before to after: its entries that after no
// longer names leave the keyring.
void yDropVanishedReferences(const QString &before, const QString &after);

// For many entries that share passwords (a project's downloads): the
// keyring reference of password, one keyring entry per distinct password
// within the process; the password itself when the keyring refuses. Call
// only when yUseKeyring() holds.
QString yKeyringReferenceFor(const QString &password, const QString &label);

// One line for the user: where passwords are kept now; places names the
// files ("SiteList.csv, ProxyList.txt and the project in /home/u/.config").
QString ySecretStoreWhere(const QString &places);
