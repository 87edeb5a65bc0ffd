#include "yMessageBox.h"

#include "shared/yLanguageText.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QString titleOr(const QString &title)
{
    return title.isEmpty() ? yGetLanguageText(QStringLiteral("rsHint"), QStringLiteral("Hint")) : title;
}

// A short text makes a narrow box, and the window manager cuts its title
// ("Rule…rge"): the box is made wide enough for the title and its buttons.
void fitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 6 * box.fontMetrics().height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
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
