#pragma once
// The open project's settings: output folder, results database, read time-out, downloads at
// once, connections per file, retries, "Save to same folder", "Check file
// type". OK stores them into the project (in memory); the database password
// (its own masked field, or one typed into the URL) goes to the keyring or
// DatabaseLogins.csv instead.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TyaFileController;

class TfrmProjectProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProjectProperties(TyaFileController &project, QWidget *parent = nullptr);
    void accept() override;

    QLineEdit *OutputPathEdit() const { return FOutputPath; }
    QLineEdit *DatabaseEdit() const { return FDatabase; }
    QLineEdit *DatabasePasswordEdit() const { return FDatabasePassword; }
    QSpinBox *ReadTimeOutBox() const { return FReadTimeOut; }
    QSpinBox *DownloadThreadCountBox() const { return FDownloadThreadCount; }
    QSpinBox *PerThreadCountBox() const { return FPerThreadCount; }
    QSpinBox *RetryCountBox() const { return FRetryCount; }
    QCheckBox *SaveToSamePathBox() const { return FSaveToSamePath; }
    QCheckBox *CheckFileTypeBox() const { return FCheckFileType; }

private:
    TyaFileController &FProject;
    QLineEdit *FOutputPath;
    QLineEdit *FDatabase;
    QLineEdit *FDatabasePassword;
    QSpinBox *FReadTimeOut;
    QSpinBox *FDownloadThreadCount;
    QSpinBox *FPerThreadCount;
    QSpinBox *FRetryCount;
    QCheckBox *FSaveToSamePath;
    QCheckBox *FCheckFileType;
};
