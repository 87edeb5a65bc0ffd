#include "TfrmProxyList.h"

#include "core/net/TyaProxyManager.h"
#include "gui/yDialogButtons.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/TyaSysSettings.h"
#include "shared/yTextCodec.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProxyList::TfrmProxyList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProxyList"));
    setWindowTitle(yLangPlain("rsProxyList", "Proxy List"));
    auto *layout = new QVBoxLayout(this);
    FEdit = new QPlainTextEdit(this);
    FEdit->setObjectName(QStringLiteral("memProxyList"));
    FEdit->setAccessibleName(yLangPlain("rsProxyList", "Proxy List"));
    FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEdit->setPlaceholderText(yLang("rsProxyListFormat",
                                    "One proxy per line: server[:port[:user name[:password[:basic authentication 1/0]]]], "
                                    "e.g. 192.0.2.7:8080 or proxy.example.com:3128:me:secret:1"));
    TyaDecodedText decoded;
    if (QFileInfo::exists(TyaProxyManager::DefaultFile()) && yReadTextFile(TyaProxyManager::DefaultFile(), decoded))
        FEdit->setPlainText(QString(decoded.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FUse = new QCheckBox(yLang("rsUseProxyList", "Use proxy list"), this);
    FUse->setObjectName(QStringLiteral("chkUseProxyList"));
    FUse->setChecked(yGetSysSettings()->UseProxyList);
    layout->addWidget(FEdit);
    layout->addWidget(FUse);

    QDialogButtonBox *buttons = yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *test = buttons->addButton(yLang("rsProxyTest", "Proxy Test"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("btnProxyTest"));
    connect(test, &QPushButton::clicked, this, [this] {
        if (OnProxyTest)
            OnProxyTest();
    });
    layout->addWidget(buttons);
    resize(520, 400);
}

void TfrmProxyList::accept()
{
    QString text = FEdit->toPlainText();
    // Ends the last line before the conversion below, so that it gets a CR LF too: "a\nb" becomes
    // "a\r\nb\r\n". Empty text stays empty.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!TyaProxyManager::SaveTextToFile(TyaProxyManager::DefaultFile(), text)) {
        yNotice(this, yLang("rsErrorSaveFile", "Cannot save the file:") + QLatin1Char(' ') + TyaProxyManager::DefaultFile(), true);
        // Leaves the dialog open with the text intact and UseProxyList unchanged.
        return;
    }
    yGetSysSettings()->UseProxyList = FUse->isChecked();
    QDialog::accept();
}
