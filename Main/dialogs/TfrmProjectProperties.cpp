#include "TfrmProjectProperties.h"

#include "Main/app/TyaFileController.h"
#include "core/output/TyaDbLogins.h"
#include "gui/yDialogButtons.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sets the range before the value, because a new QSpinBox covers 0 to 99 and would cut a larger
// value down to 99. A value outside low..high is pulled to the nearest limit: a stored 0 with a
// low of 1 shows as 1, and accept() then stores that 1.
QSpinBox *makeNumber(const char *name, const QString &caption, int low, int high, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

TfrmProjectProperties::TfrmProjectProperties(TyaFileController &project, QWidget *parent)
    : QDialog(parent), FProject(project)
{
    setObjectName(QStringLiteral("frmProjectProperties"));
    setWindowTitle(yLangPlain("rsProperties", "Properties"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(yLang("rsOptions", "Options"), this);
    auto *form = new QFormLayout(group);

    const QString outputCaption = yLang("rsOutputPath", "Output Path");
    FOutputPath = new QLineEdit(project.OutputPath, group);
    FOutputPath->setObjectName(QStringLiteral("edtOutputPath"));
    FOutputPath->setAccessibleName(outputCaption);
    form->addRow(outputCaption, FOutputPath);
    const QString databaseCaption = yLang("rsDatabase", "Results database");
    FDatabase = new QLineEdit(project.Database, group);
    FDatabase->setObjectName(QStringLiteral("edtDatabase"));
    FDatabase->setAccessibleName(databaseCaption);
    FDatabase->setPlaceholderText(QStringLiteral("sqlite:FILE or postgresql://..."));
    form->addRow(databaseCaption, FDatabase);
    // Typed unseen and never shown again: it goes to the keyring on OK.
    const QString passwordCaption = yLang("rsDatabasePassword", "Database password");
    FDatabasePassword = new QLineEdit(group);
    FDatabasePassword->setObjectName(QStringLiteral("edtDatabasePassword"));
    FDatabasePassword->setAccessibleName(passwordCaption);
    FDatabasePassword->setEchoMode(QLineEdit::Password);
    FDatabasePassword->setPlaceholderText(yLang("rsDatabasePasswordHint", "kept in the keyring, not in the project"));
    form->addRow(passwordCaption, FDatabasePassword);

    const QString readCaption = yLang("rsReadTimeOut", "Download read time out");
    FReadTimeOut = makeNumber("seReadTimeOut", readCaption, 1, 10000000, project.ReadTimeOut, group);
    FReadTimeOut->setSuffix(QLatin1Char(' ') + yLang("rsMilliseconds", "Milliseconds"));
    form->addRow(readCaption, FReadTimeOut);
    const QString threadsCaption = yLang("rsDownloadThreadCount", "Download thread count");
    FDownloadThreadCount = makeNumber("seDownloadThreadCount", threadsCaption, 1, 65536, project.DownloadThreadCount, group);
    form->addRow(threadsCaption, FDownloadThreadCount);
    const QString perFileCaption = yLang("rsPerThreadCount", "Per file thread count");
    FPerThreadCount = makeNumber("sePerThreadCount", perFileCaption, 1, 65536, project.PerThreadCount, group);
    form->addRow(perFileCaption, FPerThreadCount);
    const QString retryCaption = yLang("rsRetryCount", "Number of retries");
    FRetryCount = makeNumber("seRetryCount", retryCaption, 0, 10000, project.RetryCount, group);
    form->addRow(retryCaption, FRetryCount);

    FSaveToSamePath = new QCheckBox(yLang("rsSaveToSamePath", "Save to same folder"), group);
    FSaveToSamePath->setObjectName(QStringLiteral("chkSaveToSamePath"));
    FSaveToSamePath->setChecked(project.SaveType == 1);
    form->addRow(QString(), FSaveToSamePath);
    FCheckFileType = new QCheckBox(yLang("rsCheckFileType", "Check file type"), group);
    FCheckFileType->setObjectName(QStringLiteral("chkCheckFileType"));
    FCheckFileType->setChecked(project.CheckFileType);
    form->addRow(QString(), FCheckFileType);
    layout->addWidget(group);
    layout->addWidget(yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    setMinimumWidth(460);
}

void TfrmProjectProperties::accept()
{
    // A password typed into the URL goes to the keyring (or the owner-only
    // DatabaseLogins.csv); the project keeps the URL without it.
    QString database = FDatabase->text().trimmed();
    QString password;
    const QString plain = TyaDbLogins::WithoutPassword(database, &password);
    if (!FDatabasePassword->text().isEmpty() && !plain.isEmpty())
        password = FDatabasePassword->text();
    if (!password.isEmpty()) {
        QString error;
        if (!TyaDbLogins::Store(plain, password, &error)) {
            yNotice(this, yLang("rsDatabasePasswordNotKept", "The database password could not be kept: %1").arg(error), true);
            return;
        }
        database = plain;
        FDatabase->setText(plain);
        FDatabasePassword->clear();
    }
    FProject.OutputPath = FOutputPath->text();
    FProject.Database = database;
    FProject.ReadTimeOut = FReadTimeOut->value();
    FProject.DownloadThreadCount = FDownloadThreadCount->value();
    FProject.PerThreadCount = FPerThreadCount->value();
    FProject.RetryCount = FRetryCount->value();
    FProject.SaveType = FSaveToSamePath->isChecked() ? 1 : 0;
    FProject.CheckFileType = FCheckFileType->isChecked();
    QDialog::accept();
}
