#include "core/items/TyaStringList.h"
#include "core/items/TyaStringListKeys.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

// The keys follow the list as it grows, and are read again when items go
// or the list is emptied and filled anew (the step lists are).
TEST(TyaStringListKeys, FollowTheListThroughGrowthAndRemoval)
{
    TyaStringList list;
    TyaStringListKeys keys;
    const auto key = [](const char *text) { return TyaStringListKeys::KeyOf(QString::fromLatin1(text)); };
    list.Add(QStringLiteral(" http://h/A "));
    keys.Sync(list);
    EXPECT_TRUE(keys.Contains(key("HTTP://H/a")));

    list.Add(QStringLiteral("http://h/b"));
    keys.Sync(list);
    EXPECT_TRUE(keys.Contains(key("http://h/b")));
    EXPECT_FALSE(keys.Insert(key("http://h/B ")));
    EXPECT_TRUE(keys.Insert(key("http://h/c")));

    list.Delete(0);
    keys.Sync(list);
    EXPECT_FALSE(keys.Contains(key("http://h/a")));

    list.Clear();
    list.Add(QStringLiteral("http://h/x"));
    list.Add(QStringLiteral("http://h/y"));
    keys.Sync(list);
    EXPECT_FALSE(keys.Contains(key("http://h/b")));
    EXPECT_TRUE(keys.Contains(key("http://h/y")));
}
