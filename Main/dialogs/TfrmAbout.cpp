/*
 * Builds the about box and handles its clicks. The constructor reads names, version and addresses
 * from the application info and turns the two addresses into link labels. Activating a link in
 * either label ends in LinkActivated, which starts a support mail for a "mailto:" target and
 * passes other targets to the desktop. A mouse press that reaches the dialog itself closes it.
 */
#include "TfrmAbout.h"

#include "gui/yDialogButtons.h"
#include "gui/yLang.h"
#include "gui/yThemeIcon.h"
#include "shared/TyaAppInfo.h"
#include "shared/ySendMail.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both parts are escaped, so a character such as "&" or a quote in an address cannot break the
// markup.
QString link(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    const TyaAppInfo *info = yGetAppInfo();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(yLangPlain("rsAbout", "About"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(yBundledIcon(QStringLiteral("trawlex")).pixmap(64, 64));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(info->DisplayName(), this);
    name->setObjectName(QStringLiteral("lblName"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto *version = new QLabel(yLang("rsVersion", "Version:") + QLatin1Char(' ') + info->DisplayVer(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    FHomePage = new QLabel(link(info->HomePage(), info->HomePage()), this);
    FHomePage->setObjectName(QStringLiteral("lblHomePage"));
    FHomePage->setAccessibleName(yLangPlain("rsGoToHomePage", "Home Page"));
    FMail = new QLabel(link(QStringLiteral("mailto:") + info->Mail(), info->Mail()), this);
    FMail->setObjectName(QStringLiteral("lblMail"));
    FMail->setAccessibleName(yLang("rsMail", "Mail"));
    for (QLabel *label : {FHomePage, FMail}) {
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // With true, QLabel would open the link itself and not emit linkActivated, so
        // LinkActivated would not get to add the mail subject.
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, this, &TfrmAbout::LinkActivated);
    }
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(FHomePage);
    texts->addWidget(FMail);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    layout->addWidget(yMakeDialogButtons(this, QDialogButtonBox::Ok));
    setMinimumWidth(380);
}

void TfrmAbout::LinkActivated(const QString &target)
{
    // "mailto:" is seven characters long, so mid(7) leaves the bare address for the "to=" field.
    if (target.startsWith(QLatin1String("mailto:"))) {
        ySendMail({QStringLiteral("to=") + target.mid(7),
                   QStringLiteral("subject=") + yLang("RSForSupport", "For Tech Support")});
        return;
    }
    QDesktopServices::openUrl(QUrl(target));
}

void TfrmAbout::mousePressEvent(QMouseEvent *event)
{
    // A plain label ignores a press and Qt passes it on to the parent, so a click on the name or
    // version closes the box too.
    QDialog::mousePressEvent(event);
    accept();
}
