#pragma once
// The about box: the product's name and version, the home page and the
// support mail address (a click opens the page, or starts a mail to the
// address with the subject "For Tech Support"). A click elsewhere or OK
// closes it.

#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *HomePageLabel() const { return FHomePage; }
    QLabel *MailLabel() const { return FMail; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void LinkActivated(const QString &link);

    QLabel *FHomePage;
    QLabel *FMail;
};
