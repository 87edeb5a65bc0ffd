/*
 * Exercises single string items, the region flags of the extended URL item, and the lists that own
 * items and turn them into text and back. Item tests copy one object into another and watch the
 * state event through a counter. List tests follow items by position and count through adding,
 * merging, extraction and deletion. The text tests rest on one record order, which saving writes
 * and loading reads back: text, title, Suppers, parent index, state.
 */
#include "core/items/TyaStringList.h"
#include "core/items/TyaUrlItemEx.h"
#include "core/items/TyaUrlList.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// The fields get values that differ from one another, so a copy that swaps two of them or leaves
// one out fails its own check. The target is a derived TyaUrlItem, the source a plain
// TyaStringItem.
TEST(TyaStringItem, AssignCopiesEveryFieldAndStateEventFiresOnChangeOnly)
{
    int fired = 0;
    TyaStringItem parent;
    TyaStringItem a;
    a.Title = QStringLiteral("t");
    a.TitleEx = QStringLiteral("te");
    a.Text = QStringLiteral("x");
    a.LastError = QStringLiteral("e");
    a.ParentItem = &parent;
    a.Suppers = QStringLiteral("s");
    // The lambda captures nothing: the counter reaches it through the context pointer. fired is
    // declared before the items, so it outlives each copy of that pointer.
    a.OnItemStateChanged.set([](void *c, TyaStringItem &) { ++*static_cast<int *>(c); }, &fired);
    a.OriIndex = 1;
    a.ParentIndex = 2;
    a.SignIndex = 3;
    a.ItemSize = 4.5;
    a.Source = QStringLiteral("src");
    a.SignType = 6;
    // ChangeItemState stores the state without raising the event, unlike SetItemState below, so
    // the count is still 0 when the copy is made.
    a.ChangeItemState(ypsFailed);
    EXPECT_EQ(fired, 0);

    TyaUrlItem b;
    b.Assign(a);
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.TitleEx, a.TitleEx);
    EXPECT_EQ(b.Text, a.Text);
    EXPECT_EQ(b.LastError, a.LastError);
    // The parent is copied as a pointer, so both items name the same object.
    EXPECT_EQ(b.ParentItem, &parent);
    EXPECT_EQ(b.Suppers, a.Suppers);
    EXPECT_EQ(b.OriIndex, 1);
    EXPECT_EQ(b.ParentIndex, 2);
    EXPECT_EQ(b.SignIndex, 3);
    EXPECT_EQ(b.ItemSize, 4.5);
    EXPECT_EQ(b.Source, a.Source);
    EXPECT_EQ(b.SignType, 6);
    EXPECT_EQ(b.ItemState(), ypsFailed);

    // The count has to be 0 after this call, which also shows that Assign raised nothing while it
    // brought the state over.
    b.SetItemState(ypsFailed);  // no change
    EXPECT_EQ(fired, 0);
    b.SetItemState(ypsFinished);  // the event was copied too
    EXPECT_EQ(fired, 1);
}

// Counts calls of the protected hook, which the test can't observe from outside.
class EndCountingItem : public TyaUrlItemEx
{
public:
    int ended = 0;

protected:
    void ItemEnded() override { ++ended; }
};

TEST(TyaUrlItemEx, SettersKeepTheRegionFlagsConsistent)
{
    EndCountingItem item;
    EXPECT_TRUE(item.ItemTextGet());
    item.SetItemStart(true);
    item.SetItemTextStart(true);
    EXPECT_TRUE(item.ItemStart() && item.ItemTextStart());
    // Text start and text end exclude each other: setting either one clears the other.
    item.SetItemTextEnd(true);
    EXPECT_FALSE(item.ItemTextStart());
    item.SetItemTextStart(true);
    EXPECT_FALSE(item.ItemTextEnd());

    // Ending the item clears the three other region flags and calls the hook once.
    item.SetItemEnd(true);
    EXPECT_TRUE(item.ItemEnd());
    EXPECT_FALSE(item.ItemStart() || item.ItemTextStart() || item.ItemTextEnd());
    EXPECT_EQ(item.ended, 1);
    item.SetItemEnd(true);  // already ended: nothing happens
    EXPECT_EQ(item.ended, 1);

    item.SetItemTextEnd(true);
    // A new start resets the region: the end flag and both text flags are cleared.
    item.SetItemStart(true);
    EXPECT_FALSE(item.ItemEnd() || item.ItemTextStart() || item.ItemTextEnd());

    TyaUrlItemEx copy;
    // A fresh item already has this flag on, so it is turned off first; otherwise the last check
    // would pass even if Assign left the flag alone.
    copy.SetItemTextGet(false);
    copy.Assign(item);
    EXPECT_TRUE(copy.ItemStart());
    EXPECT_TRUE(copy.ItemTextGet());
}

TEST(TyaStringList, AddStringsAndIndexOfStrCompareTrimmedTextIgnoringCase)
{
    TyaStringList source;
    source.Add(QStringLiteral("http://A/ "), QStringLiteral("1"));
    source.Add(QStringLiteral("\thttp://a/"), QStringLiteral("2"));
    source.Add(QStringLiteral("http://b/"), QStringLiteral("3"));

    TyaUrlList target;
    target.Add(QStringLiteral("HTTP://B/"));
    target.AddStrings(source, true);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[1]->Title, QStringLiteral("1"));
    EXPECT_NE(dynamic_cast<TyaUrlItem *>(target[1]), nullptr);  // the list's own item class

    // With false nothing is compared: 2 + 3 = 5.
    target.AddStrings(source, false);
    EXPECT_EQ(target.Count(), 5);

    // Several items match by now; the lowest index is returned.
    EXPECT_EQ(target.IndexOfStr(QStringLiteral("http://a/")), 1);
    EXPECT_EQ(target.IndexOfStr(QStringLiteral("http://c/")), -1);
    EXPECT_EQ(target.CountEx, -1);

    // The list is its own source here. It must stop after the 5 items it had at the start, or it
    // would chase its own growth; 5 + 5 = 10. With true, each text is found already and the count
    // stays.
    target.AddStrings(target, false);
    EXPECT_EQ(target.Count(), 10);
    target.AddStrings(target, true);
    EXPECT_EQ(target.Count(), 10);
}

TEST(TyaStringList, OwnsAndEditsItems)
{
    TyaStringList list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("c"));
    // Insert returns the new item for the caller to fill in and moves c up, giving a, b, c.
    list.Insert(1)->Text = QStringLiteral("b");
    EXPECT_EQ(list[1]->Text, QStringLiteral("b"));
    // Extract takes the item out without destroying it, so its text is still readable while the
    // list goes on with b, c.
    auto taken = list.Extract(0);
    EXPECT_EQ(taken->Text, QStringLiteral("a"));
    EXPECT_EQ(list.Count(), 2);
    list.Delete(5);  // out of range: nothing
    list.Delete(0);
    EXPECT_EQ(list[0]->Text, QStringLiteral("c"));
    EXPECT_EQ(list.IndexOf(list[0]), 0);
    EXPECT_FALSE(list.CheckIndex(1));
    // Looking near a hint finds items on both sides of it, and only the list's own.
    list.Add(QStringLiteral("d"));
    // Never added to the list, so it must not be found from any starting point.
    TyaStringItem foreign;
    // The hint only sets where the search begins. With two items, -1 and 99 lie outside the list
    // and still give the right answer.
    for (int from : {-1, 0, 1, 2, 99}) {
        EXPECT_EQ(list.IndexOf(list[0], from), 0) << from;
        EXPECT_EQ(list.IndexOf(list[1], from), 1) << from;
        EXPECT_EQ(list.IndexOf(&foreign, from), -1) << from;
    }
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(TyaStringList, TextFormLines)
{
    TyaStringList list;
    TyaStringItem *a = list.Add(QStringLiteral("a\"b"), QStringLiteral("t"));
    TyaStringItem *b = list.Add(QStringLiteral("x, y"), QStringLiteral("line1\r\nline2"));
    b->Suppers = QStringLiteral("'s'");
    b->ParentIndex = 7;
    b->ChangeItemState(ypsFinished);
    // The old entry shows that saving replaces the contents of lines and does not append to them.
    QStringList lines{QStringLiteral("left over")};
    list.SaveToStrings(lines);
    // Text fields are quoted, with an inner quote doubled, while the two numbers stand bare. An
    // untouched item gives -1 for the parent index and 0 for the state; ypsFinished is written as
    // 3. The line break inside a title is kept as it is.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("\"a\"\"b\",\"t\",\"\",-1,0"),
                                  QStringLiteral("\"x, y\",\"line1\r\nline2\",\"s\",7,3")}));

    // Loading gives the same items back; a break inside quotes stays.
    TyaUrlList copy;
    copy.LoadFromStrings(lines, false);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0]->Text, a->Text);
    EXPECT_EQ(copy[1]->Text, b->Text);
    EXPECT_EQ(copy[1]->Title, b->Title);
    // The single quotes set around Suppers above were dropped on saving, so the value comes back
    // without them.
    EXPECT_EQ(copy[1]->Suppers, QStringLiteral("s"));
    EXPECT_EQ(copy[1]->ParentIndex, 7);
    EXPECT_EQ(copy[1]->ItemState(), ypsFinished);
}

TEST(TyaStringList, LoadsHandWrittenLines)
{
    const struct {
        const char *line;
        const char *text, *title;
        int parentIndex;
        TyaPersistentState state;
    } cases[] = {
        {"http://x/y", "http://x/y", "", -1, ypsNone},
        {"'a,b',t", "a,b", "t", -1, ypsNone},
        {" \"q\" , ti ,sup, 12 , 4", "q", "ti", 12, ypsFailed},
        {"u,,,abc,9", "u", "", -1, ypsNone},      // not a number, state out of range
        {",title only", "", "title only", -1, ypsNone},
        {"v,,,0x10,-1", "v", "", 16, ypsNone},
    };
    for (const auto &c : cases) {
        TyaStringList list;
        list.LoadFromText(QString::fromUtf8(c.line), false);
        ASSERT_EQ(list.Count(), 1) << c.line;
        EXPECT_EQ(list[0]->Text, QString::fromUtf8(c.text)) << c.line;
        EXPECT_EQ(list[0]->Title, QString::fromUtf8(c.title)) << c.line;
        EXPECT_EQ(list[0]->ParentIndex, c.parentIndex) << c.line;
        EXPECT_EQ(list[0]->ItemState(), c.state) << c.line;
    }

    TyaStringList list;
    // Both CRLF and a lone LF end a record, so a, b and c remain.
    list.LoadFromText(QStringLiteral("a\r\n\r\n , \r\nb\nc"), false);  // blank records are skipped
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[2]->Text, QStringLiteral("c"));
}

TEST(TyaStringList, FileRoundTripAppendsAndKeepsDuplicates)
{
    TempDir tmp;
    TyaStringList list;
    list.Add(QStringLiteral("http://a/"), QStringLiteral("ä"));
    ASSERT_TRUE(list.SaveToFile(tmp.file(QStringLiteral("list.txt"))));
    // The file is UTF-8 without a byte order mark, which is why ä takes the two bytes C3 A4, and
    // the last record ends in CRLF too.
    EXPECT_EQ(tmp.read(QStringLiteral("list.txt")), QByteArray("\"http://a/\",\"\xC3\xA4\",\"\",-1,0\r\n"));

    TyaStringList loaded;
    loaded.Add(QStringLiteral("kept"));
    // A missing file leaves the list as it was and raises nothing.
    loaded.LoadFromFile(tmp.file(QStringLiteral("missing.txt")), false);
    EXPECT_EQ(loaded.Count(), 1);
    loaded.LoadFromFile(tmp.file(QStringLiteral("list.txt")), false);
    // The load before this one appended the record to "kept"; this one, with true, finds the text
    // already present and adds nothing, so the count stays 2.
    loaded.LoadFromFile(tmp.file(QStringLiteral("list.txt")), true);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[1]->Title, QStringLiteral("ä"));
}

} // namespace
