// Database passwords in the desktop keyring (a private gnome-keyring on a
// private session bus): DatabaseLogins.csv holds references only, a changed
// or forgotten password takes its keyring entry with it.

#include "core/output/TyaDbLogins.h"
#include "shared/TyaSecretStore.h"

#include "KeyringSession.h"
#include "QtPrinters.h"
#include "TestAppDir.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QString fileText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void runInsideTheSession()
{
    if (!yGetSecretStore()->KeyringAvailable()) {
        std::fprintf(stderr, "SKIP: gnome-keyring-daemon did not answer on the private bus\n");
        std::exit(kKeyringSkipCode);
    }
    // Kept while the files were chosen, then moved as the window does.
    TestAppDir app(QStringLiteral("[Default]\nSecretStore=file\n"));
    const QString url = QStringLiteral("postgresql://harvest@db.example.com/shop");
    const QString other = QStringLiteral("postgresql://harvest@db.example.com/other");
    QString error;
    ASSERT_TRUE(TyaDbLogins::Store(url, QStringLiteral("first-horse"), &error)) << error.toStdString();
    const QString file = TyaDbLogins::FileName();
    EXPECT_TRUE(fileText(file).contains(QStringLiteral("first-horse")));
    EXPECT_TRUE(TyaDbLogins::HasPasswordsInFile());
    ySetSecretStoreChoice(QStringLiteral("keyring"));
    ASSERT_TRUE(yUseKeyring());
    ASSERT_TRUE(TyaDbLogins::SaveAgain(&error)) << error.toStdString();
    EXPECT_FALSE(TyaDbLogins::HasPasswordsInFile());
    ASSERT_TRUE(TyaDbLogins::Store(other, QStringLiteral("other-horse"), &error)) << error.toStdString();
    const QSet<QString> before = yKeyringReferencesIn(fileText(file));
    EXPECT_EQ(before.size(), 2);
    EXPECT_FALSE(fileText(file).contains(QStringLiteral("horse")));
    EXPECT_EQ(TyaDbLogins::PasswordFor(url), QStringLiteral("first-horse"));

    // A new password: a new entry, the old one gone from the keyring.
    ASSERT_TRUE(TyaDbLogins::Store(url, QStringLiteral("second-horse"), &error)) << error.toStdString();
    EXPECT_EQ(TyaDbLogins::PasswordFor(url), QStringLiteral("second-horse"));
    const QSet<QString> after = yKeyringReferencesIn(fileText(file));
    ASSERT_EQ(after.size(), 2);
    for (const QString &gone : before - after)
        EXPECT_FALSE(yGetSecretStore()->Lookup(gone).has_value());

    // Forgotten: the line and its entry go, the other database keeps its own.
    ASSERT_TRUE(TyaDbLogins::Store(url, QString(), &error)) << error.toStdString();
    EXPECT_FALSE(TyaDbLogins::PasswordFor(url).has_value());
    EXPECT_EQ(TyaDbLogins::PasswordFor(other), QStringLiteral("other-horse"));
    EXPECT_EQ(yKeyringReferencesIn(fileText(file)).size(), 1);
}

} // namespace

TEST(DbLogins, TheKeyringHoldsThePasswordsAndTheFileTheReferences)
{
    if (inKeyringSession()) {
        runInsideTheSession();
        return;
    }
    const KeyringSessionResult run = runInKeyringSession(QStringLiteral("DbLogins.TheKeyringHoldsThePasswordsAndTheFileTheReferences"));
    if (!run.started)
        GTEST_SKIP() << "the keyring could not be started: " << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QLatin1String("horse"))) << run.output.toStdString();
}
