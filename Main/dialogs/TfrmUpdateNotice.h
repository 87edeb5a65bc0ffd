#pragma once
// "A new version is available": the running and the newest version, what
// the update brings ("|" starts a new line), and Update now, which starts
// the upgrade helper with the update address and this program's path.

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;

class TfrmUpdateNotice : public QDialog
{
    Q_OBJECT
public:
    TfrmUpdateNotice(const QString &currentVersion, const QString &newestVersion, const QString &information,
                     QWidget *parent = nullptr);

    // Update now (the caller starts the helper and ends the program).
    std::function<void()> OnUpdateNow;

    QLabel *StatusLabel() const { return FStatus; }
    QPlainTextEdit *InformationEdit() const { return FInformation; }

private:
    QLabel *FStatus;
    QPlainTextEdit *FInformation;
};
