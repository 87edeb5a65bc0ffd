/*
 * Collects a list of URLs as free text, typed or read from a file. Load picks a file and gives it
 * to LoadFile, which replaces the text in the edit. Lines later splits that text for the caller,
 * so the edit is the only place where the list is kept.
 */
#include "TfrmAddUrls.h"

#include "gui/yDialogButtons.h"
#include "gui/yFileFilter.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/yTextCodec.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddUrls::TfrmAddUrls(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddUrls"));
    setWindowTitle(yLangPlain("rsAddUrls", "Add URLs"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(yLang("rsInputUrls", "Input URLs"), this);
    auto *groupLayout = new QVBoxLayout(group);
    FEdit = new QPlainTextEdit(group);
    FEdit->setObjectName(QStringLiteral("memUrls"));
    FEdit->setAccessibleName(yLang("rsInputUrls", "Input URLs"));
    // Without wrapping, one row on the screen is one entry, however long the URL is.
    FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    groupLayout->addWidget(FEdit);
    layout->addWidget(group);

    QDialogButtonBox *buttons = yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, "rsOk");
    // The action role makes the button neither accept nor reject, so the dialog stays open and the
    // loaded text can still be edited.
    QPushButton *load = buttons->addButton(yLang("rsLoad", "Load"), QDialogButtonBox::ActionRole);
    load->setObjectName(QStringLiteral("btnLoad"));
    connect(load, &QPushButton::clicked, this, &TfrmAddUrls::Load);
    layout->addWidget(buttons);
    resize(620, 380);
}

QStringList TfrmAddUrls::Lines() const
{
    QStringList lines;
    // Blank lines are dropped, but a kept line is returned as typed, with its outer spaces: "a", "
    // ", " b" gives "a" and " b".
    for (const QString &line : FEdit->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

bool TfrmAddUrls::LoadFile(const QString &fileName)
{
    // The file is read before the edit is touched, so a failed read keeps what the user had typed.
    TyaDecodedText decoded;
    if (!yReadTextFile(fileName, decoded))
        return false;
    QString text = decoded.text;
    // Windows line ends become a single "\n", the separator Lines splits at.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FEdit->setPlainText(text);
    return true;
}

void TfrmAddUrls::Load()
{
    const QString filter = yFileFilter(yLang("rsTxtCsvFileDisplay", "Text/Csv files (*.txt;*.csv)")) +
                           QStringLiteral(";;") + yFileFilter(yLang("rsAnyFilesDisplay", "Any files (*.*)"));
    QFileDialog dialog(this, yLang("rsLoad", "Load"), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Cancelling leaves the present text as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (!LoadFile(dialog.selectedFiles().first()))
        yNotice(this, yLang("rsErrorOpenFile", "Cannot open file, Error:").trimmed() + QLatin1Char(' ') + dialog.selectedFiles().first(), true);
}
