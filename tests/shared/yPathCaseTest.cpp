/*
 * Checks yResolvePathIgnoringCase against real files in a temporary folder, comparing each
 * returned path as exact text. The first test runs a table of absolute paths; the second uses
 * paths relative to the current folder.
 */
#include "shared/yPathCase.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(yResolvePathIgnoringCase, FindsTheOneCandidatePerComponent)
{
    TempDir dir;
    dir.write("Languages/German.en", "x");
    dir.write("Rules/Shop/Rules.ini", "x");
    dir.write("Rules/Shop/Items.ini", "x");
    dir.write("Rules/Shop/items.INI", "x"); // two candidates for "ITEMS.ini"
    dir.write("Rules/Other/rules.ini", "x");
    const QString root = dir.path();

    // Resolution is all or nothing: rules/shop/ITEMS.ini comes back as typed, lower-case folders
    // included, since both Items.ini and items.INI fit its last part. A doubled slash collapses to
    // one, while ".." stays in the result.
    struct Case { QString input, expected; } cases[] = {
        {root + "Languages/German.en", root + "Languages/German.en"},   // exact
        {root + "languages/GERMAN.EN", root + "Languages/German.en"},
        {root + "RULES/shop/rules.INI", root + "Rules/Shop/Rules.ini"},
        {root + "rules/shop/Items.ini", root + "Rules/Shop/Items.ini"}, // exact last part wins
        {root + "rules/shop/ITEMS.ini", root + "rules/shop/ITEMS.ini"}, // ambiguous: unchanged
        {root + "rules/missing/rules.ini", root + "rules/missing/rules.ini"},
        {root + "rules/shop/", root + "Rules/Shop/"},                   // trailing slash kept
        {root + "Rules//shop/../OTHER/RULES.INI", root + "Rules/Shop/../Other/rules.ini"},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yResolvePathIgnoringCase(c.input), c.expected) << c.input.toStdString();
}

TEST(yResolvePathIgnoringCase, KeepsRelativePathsRelative)
{
    TempDir dir;
    dir.write("Sub/File.txt", "x");
    // The current folder belongs to the whole process, so it is put back before dir removes its
    // folder and other tests run.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(yResolvePathIgnoringCase("sub/file.TXT"), QString("Sub/File.txt"));
    EXPECT_EQ(yResolvePathIgnoringCase("./SUB/file.txt"), QString("./Sub/File.txt"));
    QDir::setCurrent(saved);
}
