/*
 * Parses proxy entries from text and checks how a list of them is handed out, loaded, saved and
 * shared between threads. The parsing table covers single entries, and the manager tests build on
 * the same text form through AddItem, LoadFromStrings and LoadFromFile. A draw gives an item only
 * while the manager is enabled and its list is not empty, so the tests that draw switch it on
 * first. The last three tests start threads and join them before they read the shared results.
 */
#include "core/net/TyaProxyManager.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct EntryCase {
    QString text;
    QString server;
    int port;
    QString user;
    QString password;
    // Set by a fifth field of "TRUE" or a number other than zero, such as 1 or -2; "yes", "0" and
    // a missing field leave it false.
    bool basicAuth;
};

TEST(TyaProxyItem, ParsesEntries)
{
    const EntryCase cases[] = {
        {"192.0.2.7:8080", "192.0.2.7", 8080, "", "", false},
        {"proxy.example.com", "proxy.example.com", 80, "", "", false},
        {"host:abc", "host", 80, "", "", false},
        {"host: 8080 ", "host", 8080, "", "", false},
        {"host:", "host", 80, "", "", false},
        {"host:0", "host", 80, "", "", false},       // no usable port
        {"host:70000", "host", 80, "", "", false},
        {"host:99999999999", "host", 80, "", "", false},
        {"host:3128:alice", "host", 3128, "alice", "", false},
        {" host : 3128 : alice : s3cret : 1 ", "host", 3128, "alice", "s3cret", true},
        {"host:3128:alice:s3cret:TRUE", "host", 3128, "alice", "s3cret", true},
        {"host:3128:alice:s3cret:false", "host", 3128, "alice", "s3cret", false},
        {"host:3128:alice:s3cret:0", "host", 3128, "alice", "s3cret", false},
        {"host:3128:alice:s3cret:-2", "host", 3128, "alice", "s3cret", true},
        {"host:3128:alice:s3cret:yes", "host", 3128, "alice", "s3cret", false},
        {"host:3128:alice:pa:ss", "host", 3128, "alice", "pa", false}, // ":" ends the password
        {"   ", "", 80, "", "", false},
        {"socks5://127.0.0.1:1080", "socks5://127.0.0.1", 1080, "", "", false},
        {"socks5h://proxy.example.com:9050:alice:s3cret", "socks5h://proxy.example.com", 9050, "alice", "s3cret", false},
        {"SOCKS5://host", "SOCKS5://host", 1080, "", "", false},
        {"socks5://host:abc", "socks5://host", 80, "", "", false},
        {"http://host:3128:alice:pa//ss:1", "http://host", 3128, "alice", "pa//ss", true},
        {"host:3128:alice:pa://ss", "host", 3128, "alice", "pa", false}, // no scheme in the middle
        {"1x://host:81", "1x", 80, "81", "", false},                       // not a scheme
    };
    for (const EntryCase &c : cases) {
        // The rows share the same five checks, so the trace adds the input text to a failure
        // message to show which row broke.
        SCOPED_TRACE(c.text.toStdString());
        const TyaProxyItem item = TyaProxyItem::FromText(c.text);
        EXPECT_EQ(item.ProxyServer(), c.server);
        EXPECT_EQ(item.ProxyPort(), c.port);
        EXPECT_EQ(item.ProxyUserName(), c.user);
        EXPECT_EQ(item.ProxyPassword(), c.password);
        EXPECT_EQ(item.BasicAuthentication(), c.basicAuth);
    }
}

TEST(TyaProxyManager, HandsOutItemsOnlyWhenEnabledAndFilled)
{
    TyaProxyManager manager;
    EXPECT_FALSE(manager.Enabled());
    manager.SetEnabled(true);
    EXPECT_FALSE(manager.GetAItem().has_value()); // empty

    const TyaProxyItem added = manager.AddItem(QStringLiteral("192.0.2.7:8080:u:p:1"));
    // With a single entry, any pick must return it; repeated draws give an index outside the list
    // a chance to show up.
    for (int i = 0; i < 20; ++i) {
        const auto item = manager.GetAItem();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(*item, added);
    }

    manager.SetEnabled(false);
    EXPECT_FALSE(manager.GetAItem().has_value());
    EXPECT_EQ(manager.Count(), 1); // switching off keeps the entries

    // A blank text still adds an entry.
    const TyaProxyItem blank = manager.AddItem(QStringLiteral("  "));
    // The manager keeps what the parser makes of blank text, an empty server with port 80.
    // LoadFromStrings differs here, as it drops blank lines.
    EXPECT_TRUE(blank.ProxyServer().isEmpty());
    EXPECT_EQ(blank.ProxyPort(), 80);
    EXPECT_EQ(manager.Count(), 2);
    manager.Clear();
    EXPECT_EQ(manager.Count(), 0);
}

TEST(TyaProxyManager, LoadFromStringsReplacesAndSkipsBlankLines)
{
    TyaProxyManager manager;
    // This entry must be gone after the load below: the count is then 2, where appending would
    // give 3.
    manager.AddItem(QStringLiteral("old:1"));

    manager.LoadFromStrings(nullptr); // nothing happens
    EXPECT_EQ(manager.Count(), 1);

    // Four of the six lines are blank once white space is ignored, which leaves "a:1" and "b" in
    // their original order.
    const QStringList lines = {"", "a:1", "   ", "\t", "b", ""};
    manager.LoadFromStrings(&lines);
    const QList<TyaProxyItem> items = manager.Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].ProxyServer(), QStringLiteral("a"));
    EXPECT_EQ(items[0].ProxyPort(), 1);
    EXPECT_EQ(items[1].ProxyServer(), QStringLiteral("b"));
}

TEST(TyaProxyManager, FileRoundTripIsOwnerOnly)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("ProxyList.txt"));
    TyaProxyManager manager;
    manager.AddItem(QStringLiteral("keep:1"));

    EXPECT_FALSE(manager.LoadFromFile(path)); // missing: list unchanged
    EXPECT_EQ(manager.Count(), 1);

    // Mixes CRLF and LF line ends with an empty line and one of spaces, so two entries remain.
    // They replace "keep:1".
    const QString text = QStringLiteral("a:3128:alice:s3cret:1\r\n\r\n  \r\nb:8080\n");
    ASSERT_TRUE(TyaProxyManager::SaveTextToFile(path, text));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions; 0600 lets only the owner read
    // and write, which matters because the text holds a password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(manager.LoadFromFile(path));
    const QList<TyaProxyItem> items = manager.Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].ProxyPassword(), QStringLiteral("s3cret"));
    EXPECT_TRUE(items[0].BasicAuthentication());
    EXPECT_EQ(items[1].ProxyServer(), QStringLiteral("b"));

    // A file someone left readable by all is narrowed before it is rewritten.
    const QString shared = dir.write(QStringLiteral("Other.txt"), "x:1\n");
    // Sets the mode explicitly, so that the starting point does not depend on the umask of the
    // test run.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    ASSERT_TRUE(TyaProxyManager::SaveTextToFile(shared, QStringLiteral("y:2\n")));
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.read(QStringLiteral("Other.txt")), QByteArray("y:2\n"));

    // Legacy code page text (no byte-order mark, not UTF-8) still loads.
    const QString legacy = dir.write(QStringLiteral("Legacy.txt"), "h\xe9te:8080:j\xfcrgen\r\n");
    ASSERT_TRUE(manager.LoadFromFile(legacy));
    ASSERT_EQ(manager.Count(), 1);
    // The single byte FC is the same letter in Latin-1 and Windows-1252 that C3 BC encodes in
    // UTF-8. A plain UTF-8 decode would put a replacement character in the name.
    EXPECT_EQ(manager.Items()[0].ProxyUserName(), QString::fromUtf8("j\xc3\xbcrgen"));
}

TEST(TyaProxyManager, GlobalInstanceIsOneObject)
{
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<TyaProxyManager *> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i] { seen[i] = yGetProxyManager(); });
    for (std::thread &t : threads)
        t.join();
    for (TyaProxyManager *m : seen)
        EXPECT_EQ(m, yGetProxyManager());
}

// Workers draw while the main thread reloads; every item they get must be a
// whole entry of one of the lists, never a half-freed one.
TEST(TyaProxyManager, DrawsSurviveConcurrentReloads)
{
    TyaProxyManager manager;
    manager.SetEnabled(true);
    // The letter fixes the other fields: "a" goes with port 1001, "ua" and "pa". A reader can thus
    // check an item by itself, without knowing which list it came from.
    const QStringList first = {"a:1001:ua:pa:1", "b:1002:ub:pb:0"};
    const QStringList second = {"c:1003:uc:pc:1", "d:1004:ud:pd:0", "e:1005:ue:pe:1"};
    manager.LoadFromStrings(first);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto item = manager.GetAItem();
                if (!item)
                    continue; // the list was cleared a moment ago
                const QString s = item->ProxyServer();
                // Server "c" gives 1001 + 2 = 1003. An empty server gives 1, a port that no entry
                // here uses, so it is counted as bad without reading s[0].
                const int expectedPort = 1001 + (s.isEmpty() ? -1000 : s[0].unicode() - 'a');
                if (item->ProxyPort() != expectedPort || item->ProxyUserName() != QLatin1Char('u') + s
                    || item->ProxyPassword() != QLatin1Char('p') + s)
                    ++bad;
            }
        });
    }
    // Odd rounds load the first list and even rounds the second. Round 77 is divisible by both 7
    // and 11, so it clears the list and then leaves "f" as its sole entry.
    for (int round = 0; round < 20000; ++round) {
        manager.LoadFromStrings(round % 2 ? first : second);
        if (round % 7 == 0)
            manager.Clear();
        if (round % 11 == 0)
            manager.AddItem(QStringLiteral("f:1006:uf:pf"));
    }
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

// Threads drawing at the same moment must not all get the same proxy.
TEST(TyaProxyManager, PicksVaryAcrossThreadsAndDraws)
{
    TyaProxyManager manager;
    manager.SetEnabled(true);
    manager.LoadFromStrings(QStringList{"a:1", "b:2"});

    constexpr int kThreads = 4;
    constexpr int kDraws = 200;
    // Each thread increments only its own element, so plain integers need no lock; the totals are
    // read after the joins.
    std::vector<int> firstCount(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // The result is used without a check because the manager stays enabled and its list is
            // not changed while the threads run.
            for (int d = 0; d < kDraws; ++d)
                if (manager.GetAItem()->ProxyServer() == QLatin1String("a"))
                    ++firstCount[i];
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        // Both bounds together demand that each thread saw both entries. With even, independent
        // picks, 200 equal draws in a row have a chance of 2 in 2^200.
        EXPECT_GT(firstCount[i], 0) << "thread " << i;
        EXPECT_LT(firstCount[i], kDraws) << "thread " << i;
    }
}

} // namespace
