/*
 * Draws a check box in the header's first section and keeps its state in FChecked. A click there
 * flips the state, repaints and calls OnCheckClicked. SetChecked only repaints, so the owner can
 * match the box to its rows without being called back.
 */
#include "rule-packages/TyaCheckHeaderView.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace rulefetch {

TyaCheckHeaderView::TyaCheckHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionClicked, this, &TyaCheckHeaderView::SectionClicked);
}

void TyaCheckHeaderView::SetChecked(bool checked)
{
    if (FChecked == checked)
        return;
    FChecked = checked;
    viewport()->update();
}

void TyaCheckHeaderView::SectionClicked(int logicalIndex)
{
    // The logical index stays with its column when sections are moved, so the box does too.
    if (logicalIndex != 0)
        return;
    FChecked = !FChecked;
    viewport()->update();
    if (OnCheckClicked)
        OnCheckClicked(FChecked);
}

void TyaCheckHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class may leave the painter changed, so its state is restored before the box is
    // drawn.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    // Where the rows draw their check boxes, so the column lines up.
    QStyleOptionViewItem item;
    item.initFrom(this);
    item.rect = rect;
    item.features = QStyleOptionViewItem::HasCheckIndicator;
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, parentWidget());
    option.state |= FChecked ? QStyle::State_On : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

QSize TyaCheckHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Leaves room for the box: an indicator 16 wide needs 28, so a base width of 20 becomes 28.
    if (logicalIndex == 0)
        size.setWidth(std::max(size.width(), style()->pixelMetric(QStyle::PM_IndicatorWidth) + 12));
    return size;
}

} // namespace rulefetch
