#include "core/items/TyaReadedList.h"

#include "QtPrinters.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

// Texts as first added, found ignoring case, handed out in the order of
// their folded forms.
TEST(TyaReadedList, KeepsTheFirstSpellingAndSortsIgnoringCase)
{
    TyaReadedList list;
    EXPECT_TRUE(list.Add(QStringLiteral("http://h/B")));
    EXPECT_TRUE(list.Add(QStringLiteral("http://h/a")));
    EXPECT_FALSE(list.Add(QStringLiteral("HTTP://H/b")));
    EXPECT_TRUE(list.Add(QString::fromUtf8("http://h/\xc3\x84rger")));  // Ärger
    EXPECT_FALSE(list.Add(QString::fromUtf8("http://h/\xc3\xa4rger")));
    EXPECT_TRUE(list.Add(QString()));
    EXPECT_FALSE(list.Add(QStringLiteral("")));
    EXPECT_TRUE(list.Contains(QStringLiteral("http://h/A")));
    EXPECT_TRUE(list.Contains(QString()));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(), QStringList({"", "http://h/a", "http://h/B", QString::fromUtf8("http://h/\xc3\x84rger")}));

    list.Remove(QStringLiteral("http://H/b"));
    EXPECT_FALSE(list.Contains(QStringLiteral("http://h/B")));
    EXPECT_EQ(list.Count(), 3);
    list.SetStrings({"x", "X", "y"});
    EXPECT_EQ(list.Strings(), QStringList({"x", "y"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Contains(QStringLiteral("x")));
}

// Against a plain map of folded texts: many pages (enough that some share
// their whole hash), spelt in several cases, added, removed and added again
// through many growths and rebuilds.
TEST(TyaReadedList, AgreesWithAMapThroughGrowthAndRemoval)
{
    QRandomGenerator random(34);
    TyaReadedList list;
    std::map<QString, QString> model;  // folded -> as added
    const auto text = [&](quint32 n) {
        QString t = QStringLiteral("http://shop.test/item/%1.html").arg(n);
        if (random.bounded(4) == 0)
            t[7] = u'S';
        return t;
    };
    for (int step = 0; step < 400000; ++step) {
        const QString t = text(random.bounded(150000u));
        const QString key = t.toCaseFolded();
        switch (random.bounded(5)) {
        case 0: {
            list.Remove(t);
            model.erase(key);
            break;
        }
        case 1:
            ASSERT_EQ(list.Contains(t), model.count(key) == 1) << step;
            break;
        default:
            ASSERT_EQ(list.Add(t), model.emplace(key, t).second) << step;
        }
    }
    EXPECT_EQ(list.Count(), int(model.size()));
    QStringList expected;
    for (const auto &entry : model)
        expected << entry.second;
    EXPECT_EQ(list.Strings(), expected);
}
