#pragma once
// Passwords of PostgreSQL databases kept apart from the URLs that name them,
// so a project or a rule set holds postgresql://user@host/db only: the file
// "DatabaseLogins.csv" in the config folder (owner-only), one line per
// database ("user@host:port/dbname") with its password, or a keyring
// reference in its place when the passwords go to the desktop keyring (as
// the site logins do). A URL with its own password needs none of it.
// Any thread; each call reads or replaces the whole file.

#include <QString>

#include <optional>

class TyaDbLogins
{
public:
    // "user@host:port/dbname" of a PostgreSQL URL, with libpq's defaults
    // (PGUSER, PGHOST, PGPORT, PGDATABASE, the login name, port 5432) for
    // the parts it leaves out; empty for anything else.
    static QString KeyOf(const QString &url);
    // The URL gives a password itself (user:password@ or ?password=).
    static bool HasPassword(const QString &url);
    // The URL without its password; password (when given) receives it.
    static QString WithoutPassword(const QString &url, QString *password = nullptr);

    // The password kept for the database url names; none when no line has
    // it or its keyring entry is gone.
    static std::optional<QString> PasswordFor(const QString &url);
    // Keeps password for url's database (an empty one removes the line).
    static bool Store(const QString &url, const QString &password, QString *error);

    // Some line holds a password itself rather than a keyring reference.
    static bool HasPasswordsInFile();
    // Every line written again: its password goes to the keyring when the
    // keyring is used now (the window's one-time move of passwords).
    static bool SaveAgain(QString *error);

    static QString FileName();
};
