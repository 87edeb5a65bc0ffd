// The desktop keyring: gnome-keyring-daemon on a private session bus, this
// test run again inside it (KeyringSession). Site logins and proxy passwords go there and the files keep
// references; without the keyring chosen, the 0600 files keep them.
#include "core/download/TyaSiteManager.h"
#include "core/net/TyaProxyManager.h"
#include "shared/TyaSecretStore.h"

#include "KeyringSession.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {


QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Inside the private session: what the files and the keyring hold.
void runInsideTheSession()
{
    if (!yGetSecretStore()->KeyringAvailable()) {
        std::fprintf(stderr, "SKIP: gnome-keyring-daemon did not answer on the private bus\n");
        std::exit(kKeyringSkipCode);
    }
    TestAppDir app(QStringLiteral("[Default]\nSecretStore=keyring\n"));
    ASSERT_TRUE(yUseKeyring());

    // Site logins: the file holds a reference; loading gives the password.
    const QString siteFile = app.dir().file(QStringLiteral("SiteList.csv"));
    TyaSiteManager sites;
    TyaSiteItem *site = sites.AddItem();
    site->URL = QStringLiteral("ftp.example.com");
    site->UserName = QStringLiteral("joe");
    site->Password = QStringLiteral("s1te-secret");
    ASSERT_TRUE(sites.SaveToFile(siteFile));
    const QByteArray stored = fileText(siteFile);
    EXPECT_FALSE(stored.contains("s1te-secret")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("@keyring-")) << stored.toStdString();
    TyaSiteManager back;
    back.LoadFromFile(siteFile);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0)->Password, QStringLiteral("s1te-secret"));
    // Saved again unchanged: the same reference, no new keyring entry.
    ASSERT_TRUE(back.SaveToFile(siteFile));
    EXPECT_EQ(fileText(siteFile), stored);
    // A changed password replaces the old entry.
    const QString oldReference = back.Item(0)->PasswordReference;
    back.Item(0)->Password = QStringLiteral("n3w-secret");
    ASSERT_TRUE(back.SaveToFile(siteFile));
    EXPECT_FALSE(yGetSecretStore()->Lookup(oldReference).has_value());
    TyaSiteManager again;
    again.LoadFromFile(siteFile);
    EXPECT_EQ(again.Item(0)->Password, QStringLiteral("n3w-secret"));
    // An entry deleted and saved leaves the keyring too.
    const QString newReference = again.Item(0)->PasswordReference;
    ASSERT_TRUE(yGetSecretStore()->Lookup(newReference).has_value());
    again.DeleteItem(0);
    ASSERT_TRUE(again.SaveToFile(siteFile));
    EXPECT_FALSE(yGetSecretStore()->Lookup(newReference).has_value());

    // An old file with a clear password is read as before and moved on save.
    QFile::remove(siteFile);
    {
        QFile old(siteFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("\"example.org\",\"-1\",\"ann\",\"0ld-clear\",\"0\"\r\n");
    }
    TyaSiteManager legacy;
    legacy.LoadFromFile(siteFile);
    EXPECT_EQ(legacy.Item(0)->Password, QStringLiteral("0ld-clear"));
    ASSERT_TRUE(legacy.SaveToFile(siteFile));
    EXPECT_FALSE(fileText(siteFile).contains("0ld-clear"));

    // Proxy list: the password field becomes a reference, the rest of the
    // line stays as typed; a line taken out drops its keyring entry.
    const QString proxyFile = app.dir().file(QStringLiteral("ProxyList.txt"));
    ASSERT_TRUE(TyaProxyManager::SaveTextToFile(
        proxyFile, QStringLiteral("proxy.test:3128:walker:pr0xy-secret:1\nplain.test:8080\n")));
    const QByteArray proxyText = fileText(proxyFile);
    EXPECT_FALSE(proxyText.contains("pr0xy-secret")) << proxyText.toStdString();
    EXPECT_TRUE(proxyText.startsWith("proxy.test:3128:walker:@keyring-")) << proxyText.toStdString();
    EXPECT_TRUE(proxyText.contains(":1\nplain.test:8080\n")) << proxyText.toStdString();
    TyaProxyManager proxies;
    ASSERT_TRUE(proxies.LoadFromFile(proxyFile));
    ASSERT_EQ(proxies.Count(), 2);
    EXPECT_EQ(proxies.Items().first().ProxyPassword(), QStringLiteral("pr0xy-secret"));
    EXPECT_TRUE(proxies.Items().first().BasicAuthentication());
    const QString proxyReference = QString::fromUtf8(proxyText.mid(proxyText.indexOf("@keyring-"), 41));
    ASSERT_TRUE(yGetSecretStore()->Lookup(proxyReference).has_value());
    ASSERT_TRUE(TyaProxyManager::SaveTextToFile(proxyFile, QStringLiteral("plain.test:8080\n")));
    EXPECT_FALSE(yGetSecretStore()->Lookup(proxyReference).has_value());

    // The user chose the files: new passwords stay in them.
    ySetSecretStoreChoice(QStringLiteral("file"));
    ASSERT_TRUE(TyaProxyManager::SaveTextToFile(proxyFile, QStringLiteral("p.test:1:u:in-the-file\n")));
    EXPECT_TRUE(fileText(proxyFile).contains("in-the-file"));
}

} // namespace

TEST(SecretStore, KeyringHoldsThePasswordsAndFilesTheReferences)
{
    if (inKeyringSession()) {
        runInsideTheSession();
        return;
    }
    const KeyringSessionResult run = runInKeyringSession(QStringLiteral("SecretStore.KeyringHoldsThePasswordsAndFilesTheReferences"));
    if (!run.started)
        GTEST_SKIP() << "the keyring could not be started: " << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const char *secret : {"s1te-secret", "n3w-secret", "pr0xy-secret", "0ld-clear"})
        EXPECT_FALSE(run.output.contains(QLatin1String(secret))) << run.output.toStdString();
}

TEST(SecretStore, WithoutAKeyringThePasswordStaysInTheFile)
{
    // The tests' own environment has no keyring (TRAWLEX_SECRET_STORE=file).
    TestAppDir app(QStringLiteral("[Default]\nSecretStore=keyring\n"));
    EXPECT_FALSE(yUseKeyring());
    EXPECT_EQ(yPasswordForFile(QStringLiteral("pw"), QStringLiteral("label")), QStringLiteral("pw"));
    // A reference whose keyring is gone reads as an empty password, never as
    // the reference text itself.
    EXPECT_EQ(yPasswordFromFile(QStringLiteral("@keyring-0123456789abcdef0123456789abcdef")), QString());
    EXPECT_EQ(yPasswordFromFile(QStringLiteral("@keyring-short")), QStringLiteral("@keyring-short"));
    EXPECT_EQ(ySecretStoreWhere(QStringLiteral("/x/SiteList.csv")),
              QStringLiteral("Passwords: in /x/SiteList.csv (readable by you only); no desktop keyring is running."));
}
