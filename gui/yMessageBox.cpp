#include "yMessageBox.h"

#include "shared/yLanguageText.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QString titleOr(const QString &title)
{
    // An empty title counts as none given.
    return title.isEmpty() ? yGetLanguageText(QStringLiteral("rsHint"), QStringLiteral("Hint")) : title;
}

// A box is as wide as its text needs; a longer title would be cut in the
// title bar. A spacer across the bottom row keeps room for it.
void fitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // Room for the window manager's buttons and the icon beside the title.
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 140;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

bool yConfirm(QWidget *parent, const QString &text, bool warning, const QString &title)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, titleOr(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(yGetLanguageText(QStringLiteral("rsOK"), QStringLiteral("Ok")));
    box.button(QMessageBox::Cancel)->setText(yGetLanguageText(QStringLiteral("rsCancel"), QStringLiteral("Cancel")));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("confirmation"));
    fitTitle(box);
    return box.exec() == QMessageBox::Ok;
}

void yNotice(QWidget *parent, const QString &text, bool warning, const QString &title)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, titleOr(title), text,
                    QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(yGetLanguageText(QStringLiteral("rsOK"), QStringLiteral("Ok")));
    box.setObjectName(QStringLiteral("notice"));
    fitTitle(box);
    box.exec();
}
