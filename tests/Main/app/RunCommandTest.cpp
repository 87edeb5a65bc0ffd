// The run commands both programs share: the rule menu's list of packages
// and the choice by Predefined, result handling, and the page log.
#include "Main/app/TyaPageLog.h"
#include "Main/app/TyaResultHandler.h"
#include "Main/app/TyaRuleCatalog.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"

#include "InstalledLayoutScope.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(RuleCatalog, AnInstalledCopyListsTheUsersAndTheInstalledPackagesTheUsersFirst)
{
    InstalledLayoutScope installed;
    const QString mine = installed.home.writeText("data/trawlex/Rules/Shop/Rules.ini", "[Options]\nDisplayName=Mine\n");
    installed.prefix.writeText("share/trawlex/Rules/SHOP/Rules.ini", "[Options]\nDisplayName=Shipped\n");
    installed.prefix.writeText("share/trawlex/Rules/News/Rules.ini", "[Options]\nDisplayName=News\n");
    // Hidden by the user: the installed package of that name stays hidden too.
    installed.home.writeText("data/trawlex/Rules/Old/Rules.ini", "[Options]\nVisible=0\n");
    installed.prefix.writeText("share/trawlex/Rules/Old/Rules.ini", "[Options]\nDisplayName=Old\n");
    TyaRuleCatalog catalog;
    catalog.Refresh();
    QStringList captions;
    for (const TyaRuleEntry &e : catalog.Entries())
        captions << e.Caption;
    EXPECT_EQ(captions, (QStringList{"Mine", "News"}));
    EXPECT_EQ(catalog.Entry(0).RuleFile, mine);
}

// Entries come out in ascending RuleIndex: "first" has 1 and "Alpha Shop" has 2. The two without a
// usable number, "odd" with "x" and "shop" with none, follow them in name order. The caption is
// the trimmed DisplayName, or the folder name when none is given.
TEST(RuleCatalog, ListsVisiblePackagesByRuleIndexWithTheirCaptions)
{
    TestAppDir app;
    const TempDir &dir = app.dir();
    dir.writeText("Rules/alpha/Rules.ini", "[Options]\nDisplayName=  Alpha Shop  \nRuleIndex=2\n");
    // RuleIndex=0 would put this package at the top, so its absence from the list can only come
    // from Visible=0.
    dir.writeText("Rules/hidden/Rules.ini", "[Options]\nVisible=0\nRuleIndex=0\n");
    // The file name is spelled in another letter case on purpose: packages must be found on a
    // case-sensitive file system too, and RuleFile must keep the spelling found on disk.
    dir.writeText("Rules/shop/rules.INI", "[Options]\nPredefined=SHOP.example.com\n");
    dir.writeText("Rules/first/Rules.ini", "[Options]\nRuleIndex=1\nPredefined=example\nVisible=1\n");
    dir.writeText("Rules/odd/Rules.ini", "[Options]\nRuleIndex=x\n");
    dir.writeText("Rules/nothing/readme.txt", "no package here");
    TyaRuleCatalog catalog;
    catalog.Refresh();
    QStringList captions;
    for (const TyaRuleEntry &e : catalog.Entries())
        captions << e.Caption;
    EXPECT_EQ(captions, (QStringList{"first", "Alpha Shop", "odd", "shop"}));
    EXPECT_TRUE(catalog.Entry(3).RuleFile.endsWith("/Rules/shop/rules.INI"));
    // The lookup by path ignores letter case, so the fully upper-cased path still finds entry 1.
    EXPECT_EQ(catalog.IndexOf(catalog.Entry(1).RuleFile.toUpper()), 1);
    EXPECT_EQ(catalog.IndexOf(dir.file("Rules/hidden/Rules.ini")), -1);

    struct Case {
        QStringList lines;
        int chosen;
    };
    // Chosen is an index into the menu order checked above, or -1 when no line contains a
    // Predefined text. Blank lines match nothing, and an empty list is allowed.
    const Case cases[] = {
        {{"", "   ", " shop.example.com/list?page=1", "other"}, 0},  // "example" comes first in menu order
        {{"http://other.org/"}, -1},
        {{}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalog.ChooseForStartUrls(c.lines), c.chosen) << c.lines.join('|').toStdString();
    // Without its Predefined, "first" no longer takes the address, so the choice falls to "shop"
    // at index 3. "SHOP.example.com" against "Shop.Example.COM" also shows that the match ignores
    // letter case.
    dir.writeText("Rules/first/Rules.ini", "[Options]\nRuleIndex=1\n");
    catalog.Refresh();
    EXPECT_EQ(catalog.ChooseForStartUrls({"Shop.Example.COM/list?page=1"}), 3);
}

namespace {

// One parsed value in short form. The index becomes SignIndex, which decides between download and
// result line, and the type becomes SignType.
struct Found {
    QString text;
    int index;
    QString title = QString();
    int type = -1;
};

// Builds the kind of list a parse step hands over. Every item gets the same Source and Suppers,
// which the tests expect back as the referer and, for output type 0, as the save folder. A countEx
// of -1 sets no limit on tasks.
std::unique_ptr<TyaStringList> listOf(const QList<Found> &items, int countEx = -1)
{
    auto list = std::make_unique<TyaStringList>();
    list->CountEx = countEx;
    for (const Found &f : items) {
        TyaStringItem *item = list->Add(f.text, f.title);
        item->SignIndex = f.index;
        item->SignType = f.type;
        item->Source = "http://site/page";
        item->Suppers = "Shelf";
    }
    return list;
}

// Wires a result handler to its own download controller and records what it reports. The callbacks
// hold this, so a Handler must stay where it was built and not be copied.
struct Handler {
    TyaDownloadController downloads;
    TyaResultHandler results;
    QStringList lines;
    int added = 0;
    Handler()
    {
        results.Controller = &downloads;
        results.CurrentGroupId = [] { return 4; };
        results.OnResultLine = [this](const QString &line) { lines << line; };
        results.OnDownloadAdded = [this](TyaDownloadItem *) { ++added; };
    }
};

} // namespace

// Follows each value by its index: 0 queues a download, 1 gives a plain line, 2 a line with its
// source page, and 7 is dropped. Quotes and outer spaces are removed first, and repeats are
// recognised without regard to letter case.
TEST(ResultHandler, ValuesBecomeLinesOrDownloadTasksOnce)
{
    Handler h;
    auto list = listOf({{"  \"http://site/a.zip\" ", 0, "a-local.zip", 1},
                        {"HTTP://SITE/A.ZIP", 0},
                        {"http://site/b.zip", 0, "", 0},
                        {"Result one", 1},
                        {"result ONE", 2},
                        {"Result two", 2},
                        {"", 1},
                        {"ignored", 7}});
    // The return value counts new tasks, here a.zip and b.zip. Found is 4 because the two result
    // lines count as well, while the two repeats, the empty text and index 7 do not.
    EXPECT_EQ(h.results.HandleResults(*list), 2);
    EXPECT_EQ(h.results.Found, 4) << "values skipped as seen are not counted";
    EXPECT_EQ(h.lines, (QStringList{"Result one", "Result two | http://site/page"}));
    ASSERT_EQ(h.downloads.DownloadItemCount(), 2);
    const TyaDownloadItem *a = h.downloads.Item(0);
    EXPECT_EQ(a->Url(), "http://site/a.zip");
    EXPECT_EQ(a->FFileName, "a-local.zip");
    EXPECT_EQ(a->FReferer, "http://site/page");
    EXPECT_EQ(a->FSaveTo, "") << "output type 1: no folder of its own";
    EXPECT_EQ(h.downloads.Item(1)->FSaveTo, "Shelf");
    EXPECT_EQ(a->FState, ypsPending);
    EXPECT_EQ(a->FGroupId, 4);
    EXPECT_TRUE(h.downloads.Helper().IsPending(h.downloads.Item(1)));
    EXPECT_EQ(h.added, 2);

    // A later page finds a known file again: it is neither queued nor reset.
    h.downloads.Item(0)->SetState(ypsFinished);
    // Restart forgets the values seen and the count, so a.zip passes the handler's own check and
    // Found becomes 1. The download controller still knows the address, which is why no task is
    // added.
    h.results.Restart();
    EXPECT_EQ(h.results.HandleResults(*listOf({{"http://site/a.zip", 0}})), 0);
    EXPECT_EQ(h.downloads.DownloadItemCount(), 2);
    EXPECT_EQ(h.downloads.Item(0)->FState, ypsFinished);
    EXPECT_EQ(h.results.Found, 1);

    // Without CheckUnique every value counts and is listed.
    h.results.CheckUnique = false;
    h.lines.clear();
    h.results.HandleResults(*listOf({{"x", 1}, {"X", 1}}));
    EXPECT_EQ(h.lines, (QStringList{"x", "X"}));
}

TEST(ResultHandler, CountExLimitsTheTasksOfOneListButNotTheCount)
{
    Handler h;
    // Five different addresses with a limit of 3: the first three become tasks, and the other two
    // are still counted in Found.
    auto list = listOf({{"http://s/1", 0}, {"http://s/2", 0}, {"http://s/3", 0}, {"http://s/4", 0}, {"http://s/5", 0}}, 3);
    EXPECT_EQ(h.results.HandleResults(*list), 3);
    EXPECT_EQ(h.downloads.DownloadItemCount(), 3);
    EXPECT_EQ(h.results.Found, 5);
}

TEST(PageLog, NewestLineFirstWithCrLf)
{
    TempDir dir;
    TyaPageLog log(dir.file("logs.txt"));
    const QDateTime first(QDate(2024, 3, 12), QTime(9, 5, 7));
    ASSERT_TRUE(log.AddLine("http://site/empty-1", first));
    // One minute later, so the two times differ and ":05:07" can belong to the first entry alone.
    ASSERT_TRUE(log.AddLine("http://site/empty-2", first.addSecs(60)));
    const QString text = QString::fromUtf8(dir.read("logs.txt"));
    const QStringList lines = text.split("\r\n");
    // Each of the two entries ends in CR LF, so the split yields three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith("|http://site/empty-2"));
    EXPECT_TRUE(lines[1].endsWith("|http://site/empty-1"));
    EXPECT_TRUE(lines[1].contains(":05:07")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
}
