// The rule tree and what the rule commands do on disk.

#include "EditorFixture.h"
#include "QtPrinters.h"

#include "Editor/TyaRulePackages.h"
#include "Editor/TyaRuleTree.h"
#include "shared/TyaIniFile.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Builds rule packages as real files in the fixture's application folder, then runs the rule tree
// or a rule command over them. A test writes ini files under Rules, calls the tree or command, and
// judges the outcome by the returned code, the files left on disk, the trash list and the keys
// read back. Commands on a package take the path of its Rules.ini, while new packages and steps
// are given by name alone. Ini objects are cached, so reading back after a change may need the
// cache emptied first. Names are compared as ordered lists because the order of packages and steps
// is part of what is tested.
QStringList namesOf(const TyaRuleNode *node)
{
    QStringList names;
    for (int i = 0; i < node->ChildCount(); ++i)
        names.append(node->Child(i)->Name());
    return names;
}

// Empties the ini cache before opening the file, so that the keys come from what a command left on
// disk and not from an object opened earlier in the test. The keys are compared in order, since
// steps run in that order.
QStringList ruleKeys(const QString &ruleSet)
{
    TyaIniFile::clearCache();
    return TyaIniFile::open(ruleSet)->keyNames(u"Rules");
}

// GoogleTest makes a new object of this class for each TEST_F, so no test sees packages written by
// another.
class RulePackagesTest : public ::testing::Test
{
protected:
    // A package "Shop" with three steps, options for each, a value list.
    QString writeShop()
    {
        m_app.write(QStringLiteral("Rules/Shop/Lists.ini"), QStringLiteral("[ItemStart]\nElementName=a\n"));
        m_app.write(QStringLiteral("Rules/Shop/Items.ini"), QStringLiteral("[Start]\nElementName=body\n"));
        // No key under [Rules] names this file. The tree has to find it by its presence in the
        // package folder.
        m_app.write(QStringLiteral("Rules/Shop/ValueList.ini"), QStringLiteral("[Counter]\nNext=1\n"));
        // Lists and Pages both point to Lists.ini, which gives the delete test a file shared by
        // two steps. Pages has no options section of its own. The returned path is what the
        // commands take as the package.
        return m_app.write(QStringLiteral("Rules/Shop/Rules.ini"),
                           QStringLiteral("[Options]\nRuleIndex=5\n"
                                          "[Rules]\nLists=%CurrentDir%\\Lists.ini\nItems=%CurrentDir%\\Items.ini\n"
                                          "Pages=%CurrentDir%\\Lists.ini\n"
                                          "[Lists]\nRuleType=3\n[Items]\nRuleType=4\n"));
    }

    EditorFixture m_app;
};

TEST_F(RulePackagesTest, TreeListsPackagesByIndexAndTheirSteps)
{
    const QString shop = writeShop();
    // Neither the order of writing (Shop, First, Last) nor the alphabet (First, Last, Shop) gives
    // the expected list. Only the indexes do: 1, then 5, then "x", which is no number and so goes
    // to the end.
    m_app.write(QStringLiteral("Rules/First/Rules.ini"), QStringLiteral("[Options]\nRuleIndex=1\n"));
    m_app.write(QStringLiteral("Rules/Last/Rules.ini"), QStringLiteral("[Options]\nRuleIndex=x\n"));
    // A [Rules] section is not enough: without a file called Rules.ini the folder is no package.
    m_app.write(QStringLiteral("Rules/NoRuleSet/Other.ini"), QStringLiteral("[Rules]\n"));

    TyaRuleTree tree;
    EXPECT_EQ(tree.Root()->Name(), QStringLiteral("Rules"));
    EXPECT_EQ(namesOf(tree.Root()), QStringList({"First", "Shop", "Last"}));
    const TyaRuleNode *package = tree.Root()->Child(1);
    EXPECT_EQ(package->File(), shop);
    // The three steps come in the order of their keys, not sorted by name, and the value list
    // follows them.
    EXPECT_EQ(namesOf(package), QStringList({"Lists", "Items", "Pages", "ValueList"}));
    EXPECT_EQ(package->Child(0)->File(), m_app.file(QStringLiteral("Rules/Shop/Lists.ini")));
    EXPECT_EQ(package->Child(3)->NodeKind(), TyaRuleNode::ValueList);
    // The value list has a node in the tree but is not a step, so a search by its file gives null.
    EXPECT_EQ(tree.FindStepByFile(m_app.file(QStringLiteral("Rules/Shop/Items.ini"))), package->Child(1));
    EXPECT_EQ(tree.FindStepByFile(m_app.file(QStringLiteral("Rules/Shop/ValueList.ini"))), nullptr);

    // Without a Rules folder: the root alone.
    EditorFixture empty;
    // The tree takes no path and must now look in the second fixture's folder, as m_app is still
    // alive and has packages that would show up here.
    QDir(empty.file(QStringLiteral("Rules"))).removeRecursively();
    TyaRuleTree none;
    EXPECT_EQ(none.Root()->ChildCount(), 0);
}

TEST_F(RulePackagesTest, AddRuleCopiesTheTemplateAndRefusesWhatExistsOrEscapes)
{
    m_app.write(QStringLiteral("Rules/Docs/templates/Rules.ini"),
                QStringLiteral("[Rules]\nLinks=%CurrentDir%\\Links.ini\n[Links]\nRuleType=3\n"));
    m_app.write(QStringLiteral("Rules/Docs/templates/Links.ini"), QStringLiteral("[ItemStart]\n"));
    QString ruleSet;
    ASSERT_EQ(TyaRulePackages::AddRule(QStringLiteral("Fresh"), &ruleSet), TyaRulePackages::Done);
    EXPECT_EQ(ruleSet, m_app.file(QStringLiteral("Rules/Fresh/Rules.ini")));
    // Only the beginning is compared, because the default options are added behind the template's
    // own text.
    EXPECT_TRUE(m_app.read(QStringLiteral("Rules/Fresh/Rules.ini"))
                    .startsWith(m_app.read(QStringLiteral("Rules/Docs/templates/Rules.ini"))));
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Fresh/Links.ini")));
    // New packages resolve links and decode values as browsers do, unless
    // their template chose otherwise.
    const auto fresh = TyaIniFile::open(ruleSet);
    EXPECT_EQ(fresh->readString(u"Options", u"StandardLinks"), QStringLiteral("1"));
    EXPECT_EQ(fresh->readString(u"Options", u"DecodeEntities"), QStringLiteral("1"));
    EXPECT_EQ(fresh->readString(u"Rules", u"Links"), QStringLiteral("%CurrentDir%\\Links.ini"));
    // The template now sets one of the two options. The defaults are filled in key by key:
    // StandardLinks keeps its 0, while the absent DecodeEntities still becomes 1.
    m_app.write(QStringLiteral("Rules/Docs/templates/Rules.ini"),
                QStringLiteral("[Options]\nStandardLinks=0\n[Rules]\nLinks=%CurrentDir%\\Links.ini\n"));
    ASSERT_EQ(TyaRulePackages::AddRule(QStringLiteral("Chosen"), &ruleSet), TyaRulePackages::Done);
    EXPECT_EQ(TyaIniFile::open(ruleSet)->readString(u"Options", u"StandardLinks"), QStringLiteral("0"));
    EXPECT_EQ(TyaIniFile::open(ruleSet)->readString(u"Options", u"DecodeEntities"), QStringLiteral("1"));

    EXPECT_EQ(TyaRulePackages::AddRule(QStringLiteral("Fresh")), TyaRulePackages::Exists);
    // Names that differ only in case count as the same package, also on file systems that would
    // allow both folders.
    EXPECT_EQ(TyaRulePackages::AddRule(QStringLiteral("fresh")), TyaRulePackages::Exists);
    // Blank names, names that lead to another folder, and the ini file's own signs "=" and "[" are
    // refused before anything is written.
    for (const char *bad : {"", "  ", "..", "../Outside", "a/b", "a\\b", "a=b", "[x"})
        EXPECT_EQ(TyaRulePackages::AddRule(QString::fromLatin1(bad)), TyaRulePackages::Invalid) << bad;
    // Seen from Rules, "../Outside" would be a folder beside it, hence the path checked here.
    EXPECT_FALSE(m_app.exists(QStringLiteral("Outside")));

    // Without a template: a rule set with the defaults of new packages only.
    QDir(m_app.file(QStringLiteral("Rules/Docs"))).removeRecursively();
    ASSERT_EQ(TyaRulePackages::AddRule(QStringLiteral("Bare"), &ruleSet), TyaRulePackages::Done);
    const auto bare = TyaIniFile::open(ruleSet);
    // There is not even an empty [Rules] section, so the package starts without steps.
    EXPECT_EQ(bare->sectionNames(), QStringList({"Options"}));
    EXPECT_EQ(bare->keyNames(u"Options"), QStringList({"StandardLinks", "DecodeEntities"}));
}

TEST_F(RulePackagesTest, CopyAndDeleteRule)
{
    const QString shop = writeShop();
    TyaRuleTree tree;
    const TyaRuleNode *package = tree.Root()->Child(0);
    // The list becomes Lists.ini, Items.ini, Lists.ini again (for Pages) and ValueList.ini, so the
    // copy has to cope with a file named twice.
    QStringList files;
    for (int i = 0; i < package->ChildCount(); ++i)
        files.append(package->Child(i)->File());
    // A file there already is kept.
    m_app.write(QStringLiteral("Rules/Shop-1/Items.ini"), QStringLiteral("mine"));
    // The folder Shop-1 exists by now but holds no Rules.ini, and the copy still goes ahead. The
    // same call below is refused once the package is complete.
    ASSERT_EQ(TyaRulePackages::CopyRule(shop, files, QStringLiteral("Shop-1")), TyaRulePackages::Done);
    // The rule set can be copied unchanged, since %CurrentDir% makes its entries follow the folder
    // they are in.
    EXPECT_EQ(m_app.read(QStringLiteral("Rules/Shop-1/Rules.ini")), m_app.read(QStringLiteral("Rules/Shop/Rules.ini")));
    EXPECT_EQ(m_app.read(QStringLiteral("Rules/Shop-1/Lists.ini")), m_app.read(QStringLiteral("Rules/Shop/Lists.ini")));
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop-1/ValueList.ini")));
    EXPECT_EQ(m_app.read(QStringLiteral("Rules/Shop-1/Items.ini")), QStringLiteral("mine"));
    EXPECT_EQ(TyaRulePackages::CopyRule(shop, files, QStringLiteral("Shop-1")), TyaRulePackages::Exists);

    // The path names the rule set, but the whole package folder goes, and it lands in the trash as
    // one entry.
    ASSERT_EQ(TyaRulePackages::DeleteRule(m_app.file(QStringLiteral("Rules/Shop-1/Rules.ini"))),
              TyaRulePackages::Done);
    EXPECT_FALSE(m_app.exists(QStringLiteral("Rules/Shop-1")));
    EXPECT_EQ(m_app.trashed(), QStringList({"Shop-1"}));
    // Nothing outside the packages' folder goes.
    EXPECT_EQ(TyaRulePackages::DeleteRule(m_app.file(QStringLiteral("settings.ini"))), TyaRulePackages::Failed);
}

TEST_F(RulePackagesTest, AddDeleteAndRenameItem)
{
    const QString shop = writeShop();
    ASSERT_EQ(TyaRulePackages::AddItem(shop, QStringLiteral("Details")), TyaRulePackages::Done);
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop/Details.ini")));
    EXPECT_EQ(TyaIniFile::open(shop)->readString(u"Rules", u"Details"), QStringLiteral("%CurrentDir%\\Details.ini"));
    EXPECT_EQ(TyaRulePackages::AddItem(shop, QStringLiteral("Details")), TyaRulePackages::Exists);
    // Step names also ignore case: "lists" collides with Lists.
    EXPECT_EQ(TyaRulePackages::AddItem(shop, QStringLiteral("lists")), TyaRulePackages::Exists);

    // Rename keeps the walk's order, the value and the step's file; its
    // options go with it.
    ASSERT_EQ(TyaRulePackages::RenameItem(shop, QStringLiteral("Lists"), QStringLiteral("Links")), TyaRulePackages::Done);
    // Links stands first, where Lists was, and Details is last because it was added last.
    EXPECT_EQ(ruleKeys(shop), QStringList({"Links", "Items", "Pages", "Details"}));
    EXPECT_EQ(TyaIniFile::open(shop)->readString(u"Rules", u"Links"), QStringLiteral("%CurrentDir%\\Lists.ini"));
    // The fallback of -1 keeps a lost option from passing as 3.
    EXPECT_EQ(TyaIniFile::open(shop)->readInteger(u"Links", u"RuleType", -1), 3);
    EXPECT_FALSE(TyaIniFile::open(shop)->sectionExists(u"Lists"));
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop/Lists.ini")));
    // The raw text is checked because reading through the ini class would not show line ends: the
    // renamed key must start a line that follows a CRLF.
    EXPECT_TRUE(m_app.read(QStringLiteral("Rules/Shop/Rules.ini")).contains(QStringLiteral("\r\nLinks=")));
    EXPECT_EQ(TyaRulePackages::RenameItem(shop, QStringLiteral("Links"), QStringLiteral("Items")),
              TyaRulePackages::Exists);

    // A file two steps share stays; a step's own file goes to the trash.
    ASSERT_EQ(TyaRulePackages::DeleteItem(shop, QStringLiteral("Pages")), TyaRulePackages::Done);
    // Links, the former Lists, still points to this file after Pages is gone.
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop/Lists.ini")));
    ASSERT_EQ(TyaRulePackages::DeleteItem(shop, QStringLiteral("Items")), TyaRulePackages::Done);
    EXPECT_FALSE(m_app.exists(QStringLiteral("Rules/Shop/Items.ini")));
    EXPECT_EQ(ruleKeys(shop), QStringList({"Links", "Details"}));
    // One entry in the trash also proves that deleting Pages moved no file there.
    EXPECT_EQ(m_app.trashed(), QStringList({"Items.ini"}));
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop/Rules.ini")));
}

} // namespace
