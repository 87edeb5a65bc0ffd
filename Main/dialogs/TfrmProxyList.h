#pragma once
// The proxy list: the text of "ProxyList.txt" (one proxy a line) and
// whether requests use it. OK writes the file (owner-only: entries may
// carry passwords) and takes the check box into UseProxyList (in memory).

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;

class TfrmProxyList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProxyList(QWidget *parent = nullptr);
    void accept() override;

    // Proxy Test: starts the proxy tester.
    std::function<void()> OnProxyTest;

    QPlainTextEdit *Edit() const { return FEdit; }
    QCheckBox *UseProxyListBox() const { return FUse; }

private:
    QPlainTextEdit *FEdit;
    QCheckBox *FUse;
};
