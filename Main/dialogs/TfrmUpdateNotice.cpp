/*
 * Tells the user about a newer version and offers to start the update. The constructor puts both
 * version numbers into a label and the description into a read-only pane. The button's click goes
 * to OnUpdateNow, which the caller sets after construction.
 */
#include "TfrmUpdateNotice.h"

#include "gui/yDialogButtons.h"
#include "gui/yLang.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUpdateNotice::TfrmUpdateNotice(const QString &currentVersion, const QString &newestVersion,
                                   const QString &information, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpdateNotice"));
    setWindowTitle(yLang("rsHintUpdateCaption", "A new version is available"));
    auto *layout = new QVBoxLayout(this);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatus->setTextFormat(Qt::PlainText);
    FStatus->setText(QStringLiteral("\r\n ") + yLang("rsCurrentVersion", "Current version:") + QLatin1Char(' ') +
                     currentVersion + QStringLiteral("\r\n ") + yLang("rsNewestVersion", "Newest version:") +
                     QLatin1Char(' ') + newestVersion);
    FInformation = new QPlainTextEdit(this);
    FInformation->setObjectName(QStringLiteral("memInformation"));
    FInformation->setReadOnly(true);
    // Works on a copy, as replace() changes the string in place: "a|b" is shown as two lines.
    FInformation->setPlainText(QString(information).replace(QLatin1Char('|'), QLatin1Char('\n')));
    FInformation->setAccessibleName(yLang("rsHintUpdateCaption", "A new version is available"));
    layout->addWidget(FStatus);
    layout->addWidget(FInformation);

    QDialogButtonBox *buttons = yMakeDialogButtons(this, QDialogButtonBox::Close);
    QPushButton *update = buttons->addButton(yLang("rsUpdateNow", "Update now"), QDialogButtonBox::AcceptRole);
    update->setObjectName(QStringLiteral("btnUpdateNow"));
    update->setDefault(true);
    // A button with AcceptRole makes the box emit accepted(). With this link cut, Update now
    // leaves the dialog open and what follows is left to OnUpdateNow.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // OnUpdateNow is looked up at the click, so it may be set after construction; while it is
    // empty the click does nothing.
    connect(update, &QPushButton::clicked, this, [this] {
        if (OnUpdateNow)
            OnUpdateNow();
    });
    layout->addWidget(buttons);
    resize(460, 320);
}
