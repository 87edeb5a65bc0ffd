// The records of two runs compared: added, removed, changed, only moved,
// matched by the row's URL or its first field, file by file.
#include "core/output/yOutputDiff.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

const QString kA = QStringLiteral(R"("Red kettle",934,http://s/img/k.png,http://s/item/1.html)");
const QString kB = QStringLiteral(R"("Blue kettle",120,http://s/img/k.png,http://s/item/2.html)");
const QString kC = QStringLiteral(R"("Green cup",99,http://s/img/c.png,http://s/item/3.html)");
const QString kA2 = QStringLiteral(R"("Red kettle, large",990,http://s/img/k.png,http://s/item/1.html)");

} // namespace

TEST(OutputDiff, RecordsAddedRemovedChangedAndMoved)
{
    struct Case {
        const char *what;
        QStringList before, after;
        TyaDiffKey key;
        QStringList added, removed;
        QList<QPair<QString, QString>> changed;
    };
    const Case cases[] = {
        {"only reordered", {kA, kB, kC}, {kC, kA, kB}, TyaDiffKey::Url, {}, {}, {}},
        {"added and removed", {kA, kB}, {kB, kC}, TyaDiffKey::Url, {kC}, {kA}, {}},
        // The row's URL is its page's, not the picture all kettles share.
        {"changed, moved too", {kA, kB, kC}, {kC, kB, kA2}, TyaDiffKey::Url, {}, {}, {{kA, kA2}}},
        {"changed by the first field", {"k1,old", "k2,same"}, {"k2,same", "k1,new"}, TyaDiffKey::First, {}, {}, {{"k1,old", "k1,new"}}},
        // The first field differs: by it, one record went and another came.
        {"first field of a changed row", {kA}, {kA2}, TyaDiffKey::First, {kA2}, {kA}, {}},
        {"a repeated record counts twice", {kB}, {kB, kB}, TyaDiffKey::Url, {kB}, {}, {}},
        {"a URL list keys by its link", {R"("http://s/p1.html","Cups","")"}, {R"("http://s/p1.html","Mugs","")"},
         TyaDiffKey::Url, {}, {}, {{R"("http://s/p1.html","Cups","")", R"("http://s/p1.html","Mugs","")"}}},
        {"all new", {}, {kA}, TyaDiffKey::Url, {kA}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TyaFileDiff diff = yDiffRecords("products.csv", c.before, c.after, c.key);
        EXPECT_EQ(diff.Added, c.added);
        EXPECT_EQ(diff.Removed, c.removed);
        EXPECT_EQ(diff.Changed, c.changed);
        EXPECT_EQ(diff.Equal(), c.added.isEmpty() && c.removed.isEmpty() && c.changed.isEmpty());
    }
}

TEST(OutputDiff, RecordsOfAFile)
{
    // A line break inside quotes belongs to its field; blank lines and CR LF
    // make no records.
    EXPECT_EQ(yOutputRecords("\"a\nb\",1\r\n\r\nc,2\n"), (QStringList{"\"a\nb\",1", "c,2"}));
    EXPECT_EQ(yDiffKeyOf(R"("He said ""hi"", once",x)", TyaDiffKey::First), R"(He said "hi", once)");
    EXPECT_EQ(yDiffKeyOf(R"({"name":"a","url":"https://s/x.html"})", TyaDiffKey::Url), "https://s/x.html");
    EXPECT_EQ(yDiffKeyOf("no url here,2", TyaDiffKey::Url), "no url here");
}

TEST(OutputDiff, FoldersAreComparedFileByFile)
{
    TempDir before, after;
    before.writeText("products.csv", kA + "\n" + kB + "\n");
    after.writeText("products.csv", kB + "\n" + kA2 + "\n" + kC + "\n");
    before.writeText("pages.csv", "\"http://s/p1.html\",\"\",\"\"\n");
    after.writeText("pages.csv", "\"http://s/p1.html\",\"\",\"\"\n");
    after.writeText("new.csv", "x\n");
    // Neither the log, the run's state, downloads nor an earlier run's files count.
    after.writeText("trawlex-run.log", "lines\n");
    after.writeText(".trawlex-run.trwx", "<x/>");
    after.writeText("manual.txt", "text");
    after.writeText("previous-2027-01-01/products.csv", "old\n");
    QString error;
    const QList<TyaFileDiff> diffs = yDiffOutputFolders(before.path(), after.path(), TyaDiffKey::Url, error);
    ASSERT_TRUE(error.isEmpty());
    QStringList counts;
    for (const TyaFileDiff &diff : diffs)
        counts << diff.CountLine();
    EXPECT_EQ(counts, (QStringList{"new.csv: 1 added, 0 removed, 0 changed", "pages.csv: 0 added, 0 removed, 0 changed",
                                   "products.csv: 1 added, 0 removed, 1 changed"}));
    EXPECT_EQ(yDiffReport(diffs), "new.csv\n  + x\nproducts.csv\n  + " + kC + "\n  ~ " + kA + "\n    " + kA2 + "\n"
                                      + counts.join(u'\n') + "\n");

    yDiffOutputFolders(before.path(), after.path() + "missing", TyaDiffKey::Url, error);
    EXPECT_TRUE(error.contains("no such folder")) << error.toStdString();
}
