// The package list, installed versions and which packages are offered.
#include "rule-packages/TyaRuleItems.h"
#include "rule-packages/models/TyaRuleItemModel.h"
#include "rule-packages/yRulePackages.h"

#include "QtPrinters.h"
#include "TestAppDir.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace rulefetch;

namespace {

// Checks how a package list in XML becomes the rows of the downloader's grid. TyaRuleItems parses
// the list and compares each entry with the Ver in the Rules.ini of the installed package, which
// TestAppDir supplies, to decide whether it is offered. TyaRuleItemModel then shows either the
// offered entries or all of them. Further tests cover lists without usable items and the names a
// package may have.
TEST(RulePackages, ListOffersNewAndNewerPackages)
{
    TestAppDir app;
    app.dir().write(QStringLiteral("Rules/Same/Rules.ini"), "[Options]\nVer=2\n");
    app.dir().write(QStringLiteral("Rules/Older/Rules.ini"), "[Options]\nVer=2\n");
    app.dir().write(QStringLiteral("Rules/NoVer/Rules.ini"), "[Options]\nName=x\n");
    app.dir().write(QStringLiteral("Rules/Zero/Rules.ini"), "[Options]\nVer=5\n");
    app.dir().write(QStringLiteral("Rules/CaseBlind/Rules.ini"), "[Options]\nVer=3\n");
    TyaRuleItems items;
    // Elements count whatever their tag name, as Pkg shows, while the XML comment does not. Only
    // the first Items element is read, so "Second list" must not appear.
    items.LoadFromXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<Root><Meta/><List><Items>
  <Item name="Same" ver="2" title="Same title" url="http://h/p/Same.zip" desc="d"/>
  <Item name="Older" ver="3" url="http://h/Older.zip"/>
  <Pkg name="NoVer" ver="2" url="ftp://h:21/NoVer.zip"/>
  <Item name="NoVer1" url="http://h/x"/>
  <Item name="Zero" ver="0"/>
  <Item name="Fresh" ver="-1"/>
  <Item name="casebLIND" ver="3"/>
  <Item name="Odd" ver="abc"/>
  <!-- not an element -->
</Items></List><Items><Item name="Second list"/></Items></Root>)");
    // Expected entries in list order. A missing or unreadable ver is read as 1, as for NoVer1 and
    // Odd. "casebLIND" matches the installed CaseBlind without regard to case, and 3 against 3 is
    // no update.
    const struct {
        const char *name;
        int ver;
        bool updated;
    } expected[] = {
        {"Same", 2, false},    // same version: nothing to do
        {"Older", 3, true},    // a newer one is offered
        {"NoVer", 2, true},    // no Ver counts as 1
        {"NoVer1", 1, true},   // not installed
        {"Zero", 0, false},    // 0 or less never updates an installed package
        {"Fresh", -1, true},   // ... but a missing one is always offered
        {"casebLIND", 3, false},
        {"Odd", 1, true},
    };
    ASSERT_EQ(items.Count(), int(std::size(expected)));
    for (int i = 0; i < items.Count(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items.Item(i)->FName, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(items.Item(i)->FVer, expected[i].ver);
        EXPECT_EQ(items.Item(i)->FUpdated, expected[i].updated);
    }
    EXPECT_EQ(items.Item(0)->Title(), QStringLiteral("Same title"));
    EXPECT_EQ(items.Item(1)->Title(), QStringLiteral("Older"));  // an empty title shows the name
    EXPECT_EQ(items.Item(0)->FFileName, QStringLiteral("Same.zip"));
    EXPECT_EQ(items.Item(2)->FFileName, QStringLiteral("NoVer.zip"));
    EXPECT_EQ(items.Item(3)->FFileName, QStringLiteral("x"));

    // The grid: only offered packages, checked; with "Display All" the rest
    // unchecked and tinted.
    TyaRuleItemModel model(&items);
    // Five entries are offered: Older, NoVer, NoVer1, Fresh and Odd. Row 4 shows number 5, because
    // the number column counts the visible rows from 1.
    model.ShowItems(false);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(0, TyaRuleItemModel::ColName), Qt::DisplayRole).toString(), QStringLiteral("Older"));
    EXPECT_EQ(model.data(model.index(4, TyaRuleItemModel::ColNo), Qt::DisplayRole).toInt(), 5);
    EXPECT_TRUE(model.AllChecked());
    // Now the rows follow the whole list, so row 0 is Same, which is not offered, and row 1 is
    // Older, which is.
    model.ShowItems(true);
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.data(model.index(0, TyaRuleItemModel::ColCheck), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(0, TyaRuleItemModel::ColDesc), Qt::BackgroundRole).value<QColor>(),
              QColor(201, 226, 249));
    EXPECT_EQ(model.data(model.index(1, TyaRuleItemModel::ColCheck), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.data(model.index(1, TyaRuleItemModel::ColDesc), Qt::BackgroundRole).isValid());
}

TEST(RulePackages, ListsWithoutItemsAreEmptyAndSaySo)
{
    TestAppDir app;
    TyaRuleItems items;
    // Element names are case-sensitive, so "items" is not accepted as "Items". The unclosed list
    // is an error as well, not an empty list.
    for (const char *text : {"", "<Root/>", "<Root><items><Item name='lower case'/></items></Root>", "<Root><Items>",
                             "not xml at all"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(items.LoadFromXml(text).isEmpty());
        EXPECT_EQ(items.Count(), 0);
    }
    // An empty result means success. A proper list that happens to hold no packages is valid,
    // unlike the texts above.
    EXPECT_EQ(items.LoadFromXml("<Root><Items/></Root>"), QString());
}

TEST(RulePackages, PackageNamesThatCannotBeFolders)
{
    // Apart from blank names, these would name the current or parent folder, reach into another
    // folder, or begin with a space. Both kinds of slash are refused on every platform.
    for (const char *bad : {"", " ", "..", ".", "a/b", "a\\b", "../Shop", " Shop"})
        EXPECT_FALSE(yValidPackageName(QString::fromUtf8(bad))) << bad;
    // A space inside the name and a leading dot are allowed; only "." and ".." themselves are
    // special.
    for (const char *good : {"Shop", "My Shop", "shop.v2", ".hidden"})
        EXPECT_TRUE(yValidPackageName(QString::fromUtf8(good))) << good;
}

} // namespace
