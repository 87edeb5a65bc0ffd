// The data tree: node texts by display mode, nodes under their parents.
#include "Main/models/TyaDataTreeModel.h"
#include "core/items/TyaStringItem.h"

#include <gtest/gtest.h>

// Checks the data tree model from two sides: the text a node shows in a display mode, and the
// place an item gets in the tree. Items are added by pointer together with their parent item, and
// then looked up by row, by index and by item.
TEST(DataTreeModel, NodeTextByDisplayMode)
{
    struct Case {
        const char *title;
        const char *titleEx;
        int mode;
        const char *expected;
    };
    // Mode 0 puts Title and TitleEx together, then the separator and the text; without a title the
    // separator goes too, leaving "abc". Mode 1 shows the text alone, mode 2 the title alone, even
    // if that is empty.
    const Case cases[] = {
        {"", "", 0, "abc"},
        {"T", "", 0, "T   |   abc"},
        {"T", "x", 0, "Tx   |   abc"},
        {"T", "x", 1, "abc"},
        {"T", "x", 2, "Tx"},
        {"", "", 2, ""},
    };
    for (const Case &c : cases) {
        TyaStringItem item;
        item.Text = QStringLiteral("abc");
        item.Title = QString::fromUtf8(c.title);
        item.TitleEx = QString::fromUtf8(c.titleEx);
        EXPECT_EQ(TyaDataTreeModel::ItemText(item, c.mode), QString::fromUtf8(c.expected)) << c.title << c.mode;
    }
}

TEST(DataTreeModel, ItemsUnderTheirParents)
{
    TyaDataTreeModel model;
    TyaStringItem page, link1, link2, orphan;
    page.Text = QStringLiteral("page");
    link1.Text = QStringLiteral("l1");
    link2.Text = QStringLiteral("l2");
    orphan.Text = QStringLiteral("o");
    EXPECT_TRUE(model.AddItem(&page, nullptr));
    EXPECT_TRUE(model.AddItem(&link1, &page));
    EXPECT_TRUE(model.AddItem(&link2, &page));
    EXPECT_FALSE(model.AddItem(&link1, &page));   // one node per item
    TyaStringItem unknown;
    EXPECT_TRUE(model.AddItem(&orphan, &unknown)); // parent without node: root

    // The two top rows are page and orphan, whose given parent was never added.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex pageIndex = model.index(0, 0);
    EXPECT_EQ(pageIndex.data().toString(), QStringLiteral("page"));
    // Two rows and not three: the refused second add of link1 left nothing behind.
    ASSERT_EQ(model.rowCount(pageIndex), 2);
    EXPECT_EQ(model.index(1, 0, pageIndex).data().toString(), QStringLiteral("l2"));
    EXPECT_EQ(model.parent(model.index(1, 0, pageIndex)), pageIndex);
    EXPECT_EQ(model.IndexOf(&link2), model.index(1, 0, pageIndex));

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.Contains(&page));
}
