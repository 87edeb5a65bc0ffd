#pragma once
// The proxy tester's window: edits "ProxyList.txt", fetches a test address
// once through each entry, one after the other, lists the entries that
// answered 200 and the failures, and harvests proxy addresses from pasted
// text. Requests run on a worker thread; the window stays responsive.

#include "core/base/TyaWorkerThread.h"
#include "proxy-test/TyaProxyProbe.h"

#include <QWidget>

#include <atomic>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace proxsift {

class TfrmProxyTest : public QWidget
{
public:
    explicit TfrmProxyTest(QWidget *parent = nullptr);
    // Writes the settings and the three files.
    ~TfrmProxyTest() override;

    bool Starting() const { return FStarting; }
    bool Busy() const { return FJob.Running(); }
    int ConnectTimeout() const { return FConnectTimeout; }
    int ReadTimeout() const { return FReadTimeout; }
    static QString DefaultTestUrl() { return QStringLiteral("http://example.com/"); }

    QGroupBox *gbTestURL = nullptr;
    QLineEdit *edtURL = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnExtractFromText = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsProxyList = nullptr;
    QPlainTextEdit *MemProxyList = nullptr;
    QWidget *tsAvailableList = nullptr;
    QPlainTextEdit *MemResults = nullptr;
    QWidget *tsErrorList = nullptr;
    QPlainTextEdit *MemERROR = nullptr;
    QWidget *tsProxyListText = nullptr;
    QPlainTextEdit *MemProxyListText = nullptr;
    QProgressBar *pbX = nullptr;
    QLabel *lblStatus = nullptr;   // what the last command did

    void StartClick();
    void ExtractFromTextClick();

private:
    void BuildWindow();
    void ApplyTexts();
    void ShowButton();
    void ReadSettings();
    void LoadFiles();
    void SaveAll();
    void TestNext();
    void Tested();
    void EndRun();

    bool FStarting = false;
    bool FTerminated = false;
    int FConnectTimeout = 12000;
    int FReadTimeout = 12000;
    QString FLanguage;

    // The run under way.
    int FLineTotal = 0;
    int FIndex = 0;
    QString FLine;
    QString FTestUrl;
    TyaProbeResult FResult;
    std::atomic<bool> FAbort{false};
    TyaWorkerThread FJob;
};

} // namespace proxsift
