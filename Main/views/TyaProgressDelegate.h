#pragma once
// The progress cell of the download list: a frame as wide as the part done,
// a light fill inside it and the percentage with two decimals on top.

#include <QStyledItemDelegate>

class TyaProgressDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // "42.50%" for 0.425.
    static QString ProgressText(double progress);
    // The frame for a progress in a cell rectangle (empty when nothing is done).
    static QRect FrameRect(const QRect &cell, double progress);
};
