#pragma once
// A horizontal header whose first section carries a check box of its own;
// clicking that section flips the box and reports the new state.

#include <QHeaderView>

#include <functional>

namespace rulefetch {

class TyaCheckHeaderView : public QHeaderView
{
public:
    explicit TyaCheckHeaderView(QWidget *parent = nullptr);

    bool IsChecked() const { return FChecked; }
    void SetChecked(bool checked);

    // After a click on section 0 flipped the box.
    std::function<void(bool checked)> OnCheckClicked;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void SectionClicked(int logicalIndex);

    bool FChecked = false;
};

} // namespace rulefetch
