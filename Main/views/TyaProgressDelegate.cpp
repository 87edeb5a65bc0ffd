/*
 * Paints the progress cell in layers: the item background, the frame and its fill, then the
 * percentage. FrameRect turns the model's ProgressRole value into the frame, and the text is drawn
 * twice under complementary clips so that its colour changes exactly at the frame's edge.
 */
#include "TyaProgressDelegate.h"

#include "Main/models/TyaDownloadListModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

QString TyaProgressDelegate::ProgressText(double progress)
{
    return QString::number(progress * 100.0, 'f', 2) + QLatin1Char('%');
}

QRect TyaProgressDelegate::FrameRect(const QRect &cell, double progress)
{
    // The finite test comes first because clamp would let NaN through to lround; infinity also
    // becomes 0, and 1.2 becomes 1.
    const double p = std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
    // For a cell at left 0 with width 102, progress 0.5 gives right = 50 and a frame over pixels 1
    // to 49. Progress 0 gives a negative width, which paint skips.
    const int right = cell.left() + int(std::lround(p * (cell.width() - 2)));
    // From (left+1, top+1) to (right, bottom-1), the right and bottom edges excluded.
    return QRect(QPoint(cell.left() + 1, cell.top() + 1), QPoint(right - 1, cell.bottom() - 1));
}

void TyaProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's background and selection as every other cell has them.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const double progress = index.data(TyaDownloadListModel::ProgressRole).toDouble();
    const QRect cell = option.rect;
    const QRect frame = FrameRect(cell, progress);
    painter->save();
    if (frame.width() > 0 && frame.height() > 0) {
        painter->setPen(QPen(QColor(30, 126, 180), 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the -1 on
        // both.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        // Leaves a one-pixel gap inside the outline; a frame of 4 pixels or less gets no fill.
        const QRect fill = frame.adjusted(2, 2, -2, -2);
        if (fill.width() > 0 && fill.height() > 0)
            painter->fillRect(fill, QColor(216, 232, 255));
    }
    // Black over the bar; outside it the palette's text colour, so the
    // percentage stays readable in dark themes and on selected rows.
    const QString text = ProgressText(progress);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor outside = option.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setFont(option.font);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(cell);
    if (frame.width() > 0) {
        painter->save();
        painter->setClipRect(frame.intersected(cell));
        painter->setPen(Qt::black);
        painter->drawText(cell, Qt::AlignCenter, text);
        painter->restore();
        QRegion rest(cell);
        // Without this cut the second drawing would cover the black text. When the frame is empty
        // the clip stays the whole cell.
        rest -= QRegion(frame);
        painter->setClipRegion(rest);
    }
    painter->setPen(outside);
    painter->drawText(cell, Qt::AlignCenter, text);
    painter->restore();
}
