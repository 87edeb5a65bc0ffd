// The download list model: filter, append, sort keys; the progress cell.
#include "Main/models/TyaDownloadListModel.h"
#include "Main/views/TyaProgressDelegate.h"
#include "core/download/TyaDownloadController.h"

#include <QImage>
#include <QPainter>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Checks which downloads the list model shows and in what order, and how the progress cell is
// painted. Tasks are made by the controller and then given state and group directly; the model
// takes them in at Refill, which sets the filter, or at Append, which adds later ones. The model
// must have its controller before either call. Reading the addresses row by row shows the combined
// effect of filter and sort.
struct Fixture {
    TyaDownloadController controller;
    TyaDownloadListModel model;

    TyaDownloadItem *add(const QString &url, TyaPersistentState state, int group = -1)
    {
        TyaDownloadItem *item = controller.AddTask(url, QString(), ypsNone, QStringLiteral("r"), QString(), false);
        item->FState = state;
        item->FGroupId = group;
        return item;
    }
    QStringList urls() const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.ItemAt(r)->Url();
        return out;
    }
};

} // namespace

TEST(DownloadListModel, FilterByStateAndCategory)
{
    Fixture f;
    f.model.SetController(&f.controller);
    f.add(QStringLiteral("http://h/a"), ypsFinished, 0);
    f.add(QStringLiteral("http://h/b"), ypsNone, 0);
    f.add(QStringLiteral("http://h/c"), ypsFailed, 1);
    f.add(QStringLiteral("http://h/d"), ypsFinished, -1);

    struct Case {
        TyaDownloadFilter filter;
        QStringList expected;
    };
    // The first value set to true means all categories and makes the group number irrelevant; only
    // then does d, with group -1, appear. The last value picks by state: 0 takes all, 1 finished
    // ones, 2 the rest, failed ones included.
    const Case cases[] = {
        {{true, -1, 0}, {"http://h/a", "http://h/b", "http://h/c", "http://h/d"}},
        {{true, -1, 1}, {"http://h/a", "http://h/d"}},
        {{true, -1, 2}, {"http://h/b", "http://h/c"}},
        {{false, 0, 2}, {"http://h/b"}},   // "Images" under "Unfinished"
        {{false, 0, 0}, {"http://h/a", "http://h/b"}},
        {{false, 7, 0}, {}},
    };
    // The same model is used throughout, so Refill also has to drop the rows of the filter before.
    for (const Case &c : cases) {
        f.model.Refill(c.filter);
        EXPECT_EQ(f.urls(), c.expected) << c.filter.GroupId << "/" << c.filter.StateFilter;
    }

    // Append tests only the items added since the last fill.
    f.model.Refill({false, 0, 0});
    // Both are new, but only e is in group 0. Append goes on using the filter of the last Refill
    // and leaves f out.
    f.add(QStringLiteral("http://h/e"), ypsNone, 0);
    f.add(QStringLiteral("http://h/f"), ypsNone, 1);
    f.model.Append();
    EXPECT_EQ(f.urls(), (QStringList{"http://h/a", "http://h/b", "http://h/e"}));
}

TEST(DownloadListModel, SortKeysAndRemoval)
{
    Fixture f;
    f.model.SetController(&f.controller);
    TyaDownloadItem *b = f.add(QStringLiteral("http://h/b"), ypsFailed);
    TyaDownloadItem *upper = f.add(QStringLiteral("http://h/C"), ypsNone);
    TyaDownloadItem *a = f.add(QStringLiteral("http://h/a"), ypsFinished);
    // This is more than a signed 32-bit number can hold (2147483647), so a size cut to 32 bits
    // would put b in the wrong place.
    b->FFileSize = 3000000000LL;
    upper->FFileSize = 10;
    a->FFileSize = 500;
    f.model.Refill({});

    f.model.sort(TyaDownloadListModel::colUrl, Qt::AscendingOrder);
    // Case-sensitive ordinal: upper case first.
    EXPECT_EQ(f.urls(), (QStringList{"http://h/C", "http://h/a", "http://h/b"}));
    // Sizes compare as numbers: 3000000000, 500, 10. Compared as text, "500" would come first.
    f.model.sort(TyaDownloadListModel::colFileSize, Qt::DescendingOrder);
    EXPECT_EQ(f.urls(), (QStringList{"http://h/b", "http://h/a", "http://h/C"}));
    // The order by state is ypsNone, ypsFinished, ypsFailed.
    f.model.sort(TyaDownloadListModel::colState, Qt::AscendingOrder);
    EXPECT_EQ(f.urls(), (QStringList{"http://h/C", "http://h/a", "http://h/b"}));
    // Sorting by this column brings back the order in which the tasks were added: b, C, a.
    f.model.sort(TyaDownloadListModel::colNo, Qt::AscendingOrder);
    EXPECT_EQ(f.urls(), (QStringList{"http://h/b", "http://h/C", "http://h/a"}));
    // "No" shows the row position, whatever the order.
    EXPECT_EQ(f.model.index(0, TyaDownloadListModel::colNo).data().toString(), QStringLiteral("1"));

    // Rows are removed by item and not by row number, so the current sort doesn't matter.
    f.model.RemoveItems({b, a});
    EXPECT_EQ(f.urls(), (QStringList{"http://h/C"}));
}

// Rows added later go where the current sort puts them, not at the end.
TEST(DownloadListModel, NewRowsArePlacedByTheSort)
{
    // The tasks are added as c, d, a, b, so by number they are 1 to 4 and descending gives b, a,
    // d, c. Column -1 means no sort, and the order of adding stays.
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {TyaDownloadListModel::colUrl, Qt::AscendingOrder, {"http://h/a", "http://h/b", "http://h/c", "http://h/d"}},
        {TyaDownloadListModel::colUrl, Qt::DescendingOrder, {"http://h/d", "http://h/c", "http://h/b", "http://h/a"}},
        {TyaDownloadListModel::colNo, Qt::DescendingOrder, {"http://h/b", "http://h/a", "http://h/d", "http://h/c"}},
        {-1, Qt::AscendingOrder, {"http://h/c", "http://h/d", "http://h/a", "http://h/b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // A new fixture for each case keeps the sort and tasks of one case out of the next.
        Fixture f;
        f.model.SetController(&f.controller);
        f.add(QStringLiteral("http://h/c"), ypsNone);
        f.add(QStringLiteral("http://h/d"), ypsNone);
        f.model.Refill({});
        // The sort is set while only c and d are there. Append must then place a and b itself, as
        // no further sort call follows.
        f.model.sort(c.column, c.order);
        f.add(QStringLiteral("http://h/a"), ypsNone);
        f.add(QStringLiteral("http://h/b"), ypsNone);
        f.model.Append();
        EXPECT_EQ(f.urls(), c.expected);
    }
}

TEST(ProgressDelegate, PaintsFrameFillAndPercentage)
{
    EXPECT_EQ(TyaProgressDelegate::ProgressText(0.425), QStringLiteral("42.50%"));
    EXPECT_EQ(TyaProgressDelegate::ProgressText(1.0), QStringLiteral("100.00%"));
    // With nothing done there is no frame at all, not a thin one.
    EXPECT_TRUE(TyaProgressDelegate::FrameRect(QRect(0, 0, 102, 20), 0.0).isEmpty());
    // Half of (102 - 2) = 50: the frame ends before x 50 (right and bottom
    // edges excluded, as a rectangle from (1, 1) to (50, 19) is drawn).
    EXPECT_EQ(TyaProgressDelegate::FrameRect(QRect(0, 0, 102, 20), 0.5), QRect(QPoint(1, 1), QPoint(49, 18)));

    TyaDownloadController controller;
    TyaDownloadListModel model;
    model.SetController(&controller);
    TyaDownloadItem *item = controller.AddTask(QStringLiteral("http://h/x"), QString(), ypsNone, QString(), QString(), false);
    // 500 of 1000 bytes is 0.5, so the cell painted below has the frame worked out above: columns
    // 1 to 49.
    item->FFileSize = 1000;
    item->FPosition = 500;
    model.Refill({});

    QTreeView view;
    view.setModel(&model);
    TyaProgressDelegate delegate;
    QImage image(102, 20, QImage::Format_RGB32);
    // A new QImage has undefined content. Without the white ground the checks for unpainted pixels
    // would mean nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.widget = &view;
    option.palette = view.palette();
    delegate.paint(&painter, option, model.index(0, TyaDownloadListModel::colProgress));
    // Painting is finished before the pixels are read.
    painter.end();
    EXPECT_EQ(image.pixelColor(1, 10), QColor(30, 126, 180));     // frame, left edge
    EXPECT_EQ(image.pixelColor(49, 2), QColor(30, 126, 180));    // frame, right edge
    // Column 50 is the first one past the frame, which ties the painted edge to the computed
    // rectangle.
    EXPECT_EQ(image.pixelColor(50, 2), QColor(Qt::white));        // past it
    EXPECT_EQ(image.pixelColor(4, 4), QColor(216, 232, 255));     // fill
    EXPECT_EQ(image.pixelColor(2, 10), QColor(Qt::white));        // gap between frame and fill
    // Column 80 lies well past the half that is done; only the fill colour is ruled out there.
    EXPECT_NE(image.pixelColor(80, 4), QColor(216, 232, 255));    // nothing past the part done
}
