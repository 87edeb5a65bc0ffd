// Loads the plug-in the way the engine does (by path, resolving exports by
// name) and checks its procedures and its per-thread result storage.

#include "text-plugin/Textsmith.h"

#include "QtPrinters.h"
#include "shared/yAppPaths.h"

#include <QLibrary>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

QString pluginPath()
{
    return yAppDir() + QStringLiteral("plugins/Textsmith.so");
}

class TextsmithTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_lib.load()) << m_lib.errorString().toStdString();
    }
    void TearDown() override { m_lib.unload(); }

    TextsmithValueProc value(const char *name)
    {
        auto proc = reinterpret_cast<TextsmithValueProc>(m_lib.resolve(name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }
    TextsmithCheckProc check(const char *name)
    {
        auto proc = reinterpret_cast<TextsmithCheckProc>(m_lib.resolve(name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }

    QString callValue(const char *name, const QString &text)
    {
        TextsmithValueProc proc = value(name);
        if (!proc)
            return QStringLiteral("<missing>");
        return QString::fromUtf16(proc(reinterpret_cast<const char16_t *>(text.utf16())));
    }
    bool callCheck(const char *name, const QString &text)
    {
        TextsmithCheckProc proc = check(name);
        return proc && proc(reinterpret_cast<const char16_t *>(text.utf16())) != 0;
    }

    QLibrary m_lib{pluginPath()};
};

struct ValueCase {
    const char *proc;
    QString text;
    QString expected;
};

TEST_F(TextsmithTest, ValueProcedures)
{
    const ValueCase cases[] = {
        // Only letters and digits make a local part: "." "+" and non-ASCII restart it.
        {"GetMail", "sales.desk@example.org", "desk@example.org"},
        {"GetMail", "name+tag@example.org", "tag@example.org"},
        {"GetMail", QString::fromUtf8("j\xc3\xbcrgen@example.de"), "rgen@example.de"},
        // No "mailto:" removal; the final dot goes.
        {"GetMail", "Contact: mailto:Sales.Desk@example.org.", "Desk@example.org"},
        {"GetMail", "x@sub-domain.example.co.uk", "x@sub-domain.example.co.uk"},
        {"GetMail", "ab@example.org)", "ab@example.org"},
        {"GetMail", "ab@exa mple.org", "ab@example.org"},
        {"GetMail", "a@b@example.org", ""},          // second "@" cuts before the domain ends
        {"GetMail", "ab@example.biz", ""},           // not a listed top-level domain
        {"GetMail", "ab@example.c0m", ""},           // cut at the digit, "c" is no domain
        {"GetMail", "no-at-sign.example.org", ""},   // rejected by the check
        {"GetMail", "", ""},
        // Positions 11 to the fourth-last, then single-quote dequoting.
        {"GetTbDescText", "document1='It''s ok';\r\n", "It's ok"},
        {"GetTbDescText", "document1='open quote;;;", "'open quote"},
        {"GetTbDescText", "0123456789ab", "ab"},     // too short for the second cut
        {"GetTbDescText", "0123456789abc", ""},
        {"GetTbDescText", "short", ""},              // shorter than the first cut: nothing left
        {"GetTbDescText", "0123456789", ""},
        {"GetTbDescText", "", ""},
        {"GetImageText", "http://x/dm/pic_dm.jpg", "http://x/di/pic_dm.jpg"},
        {"GetImageText", "/DM/a.jpg", "/DM/a.jpg"},
        {"GetImageText", "", ""},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(callValue(c.proc, c.text), c.expected) << c.proc << " on " << c.text.toStdString();
}

struct CheckCase {
    const char *proc;
    QString text;
    bool expected;
};

TEST_F(TextsmithTest, CheckProcedures)
{
    const CheckCase cases[] = {
        {"CheckMail", "", false},
        {"CheckMail", "@example.org", false},        // the only "@" is the first character
        {"CheckMail", "a@b", false},                 // no dot
        {"CheckMail", "  a@b.c  ", true},
        {"CheckMail", "@a@b.c", true},
        {"CheckMail", "a@b@example.org", true},
        {"CheckUrl", "", true},
        {"CheckUrl", "#top", true},                  // only a lone "#" is refused
        {"CheckUrl", " # ", false},
        {"CheckUrl", "http://x/a.au", false},        // the plug-in's own extension list
        {"CheckUrl", "http://x/a.mp4", true},
        {"CheckUrl", "http://x/a.csv", true},
        {"CheckUrl", "http://x/a.JPG", false},
        {"CheckUrl", "a.jpg?x=1", true},
        {"CheckUrl", "http://", false},
        {"CheckUrl", "http://a", true},
        {"CheckUrl", "https://", true},
        {"CheckUrl", "JavaScript:void(0)", false},
        {"CheckUrl", "MailTo:x", false},
        {"CheckUrl", "\\", false},
    };
    for (const CheckCase &c : cases)
        EXPECT_EQ(callCheck(c.proc, c.text), c.expected) << c.proc << " on " << c.text.toStdString();
}

TEST_F(TextsmithTest, NullArgumentCountsAsEmptyText)
{
    for (const char *name : {"GetMail", "GetTbDescText", "GetImageText"}) {
        TextsmithValueProc proc = value(name);
        ASSERT_NE(proc, nullptr);
        const char16_t *result = proc(nullptr);
        ASSERT_NE(result, nullptr) << name;
        EXPECT_EQ(result[0], u'\0') << name;
    }
    EXPECT_EQ(check("CheckMail")(nullptr), 0);
    EXPECT_NE(check("CheckUrl")(nullptr), 0);
}

TEST_F(TextsmithTest, LongTextsComeBackWhole)
{
    // Many local-part restarts before the address, and a long image path.
    QString noisy;
    for (int i = 0; i < 200000; ++i)
        noisy += QStringLiteral("a.");
    noisy += QStringLiteral("x@example.org");
    EXPECT_EQ(callValue("GetMail", noisy), QStringLiteral("x@example.org"));

    const QString path = QString(300000, QLatin1Char('p')) + QStringLiteral("dm");
    const QString expected = QString(300000, QLatin1Char('p')) + QStringLiteral("di");
    EXPECT_EQ(callValue("GetImageText", path), expected);
}

// Several threads, each with its own load, call at once; a result must stay
// intact until the same thread calls again, whatever the other threads do.
// Each thread unloads before it ends, as the engine does.
TEST(TextsmithThreads, ResultsArePerThread)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::barrier sync(kThreads);
    std::atomic<int> failures{0};
    // Loading and unloading are locked inside Qt already; this lock only
    // makes that visible to the thread sanitizer. The calls stay concurrent.
    std::mutex loadLock;

    auto worker = [&](int id) {
        QLibrary lib(pluginPath());
        bool loaded = false;
        {
            std::lock_guard guard(loadLock);
            loaded = lib.load();
        }
        if (!loaded) {
            ++failures;
            for (int r = 0; r < kRounds; ++r)
                sync.arrive_and_wait();
            return;
        }
        auto image = reinterpret_cast<TextsmithValueProc>(lib.resolve("GetImageText"));
        auto mail = reinterpret_cast<TextsmithValueProc>(lib.resolve("GetMail"));
        auto url = reinterpret_cast<TextsmithCheckProc>(lib.resolve("CheckUrl"));
        for (int r = 0; r < kRounds; ++r) {
            const bool useMail = (r + id) % 2 == 0;
            const std::u16string tag = std::u16string(std::size_t(id + 1) * 7 + r % 13, u'a');
            const std::u16string input = useMail ? tag + u"@example.org" : u"/dm/" + tag;
            const std::u16string expected = useMail ? input : u"/di/" + tag;
            const char16_t *result = useMail ? mail(input.c_str()) : image(input.c_str());
            if (!url(input.c_str()))
                ++failures;
            sync.arrive_and_wait(); // every thread has made its call
            if (std::u16string(result) != expected)
                ++failures;
        }
        std::lock_guard guard(loadLock);
        lib.unload();
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
