#include "proxy-test/TfrmProxyTest.h"

#include "companions/yCompanionText.h"

#include "companions/yCompanionStart.h"
#include "companions/yWindowState.h"
#include "core/net/TyaProxyManager.h"
#include "gui/yThemeIcon.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"
#include "shared/yTextCodec.h"
#include "shared/yTrimText.h"
#include "proxy-test/yProxyAddress.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace proxsift {

namespace {

const QString kStateSection = QStringLiteral("Proxsift");

QString text(const char *key, const char *defaultText)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromLatin1(defaultText));
}

QString settingsFile()
{
    return yConfigDir() + QStringLiteral("settings.ini");
}

// The lines of a text as a list of lines counts them: a final line break
// starts no further line.
QStringList linesOf(const QPlainTextEdit *edit)
{
    // "a\nb\n" gives two lines and an empty text none, while a lone "\n" gives one empty line.
    QString all = edit->toPlainText();
    if (all.isEmpty())
        return {};
    if (all.endsWith(QLatin1Char('\n')))
        all.chop(1);
    return all.split(QLatin1Char('\n'));
}

// Fills a tab page with one text box. The page owns both the box and the layout, so the caller
// must not delete them.
QPlainTextEdit *makeMemo(QWidget *page, const QString &name, bool wrap)
{
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName(name);
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(memo);
    return memo;
}

void loadFile(QPlainTextEdit *edit, const QString &name)
{
    TyaDecodedText decoded;
    if (QFileInfo(yConfigDir() + name).isFile() && yReadTextFile(yConfigDir() + name, decoded))
        edit->setPlainText(decoded.text);
}

void saveFile(const QPlainTextEdit *edit, const QString &name)
{
    QString content = edit->toPlainText();
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    // Entries may carry user names and passwords: owner-only files.
    TyaProxyManager::SaveTextToFile(yConfigDir() + name, content);
}

} // namespace

// The order matters: the widgets must exist before anything fills them, the defaults come before
// ReadSettings so that a missing settings file leaves them standing, and the language is loaded
// before ApplyTexts looks up captions.
TfrmProxyTest::TfrmProxyTest(QWidget *parent)
    : QWidget(parent)
    , FJob(this)
{
    BuildWindow();
    FReadTimeout = 12000;
    FConnectTimeout = 12000;
    edtURL->setText(DefaultTestUrl());
    ReadSettings();
    FLanguage = yLoadCompanionLanguage();
    ApplyTexts();
    LoadFiles();
    FStarting = false;
    FTerminated = false;
    pcMain->setCurrentWidget(tsProxyList);
}

TfrmProxyTest::~TfrmProxyTest()
{
    FAbort = true;
    FJob.Stop();
    yWriteWindowState(kStateSection, QStringLiteral("Geometry"), saveGeometry());
    SaveAll();
}

void TfrmProxyTest::BuildWindow()
{
    setObjectName(QStringLiteral("frmProxyTest"));
    setWindowIcon(yThemeIcon(QStringLiteral("network-workgroup"), QStringLiteral("trawlex")));
    gbTestURL = new QGroupBox(this);
    gbTestURL->setObjectName(QStringLiteral("gbTestURL"));
    edtURL = new QLineEdit(gbTestURL);
    edtURL->setObjectName(QStringLiteral("edtURL"));
    // An address stays readable when a language makes the buttons wider.
    edtURL->setMinimumWidth(edtURL->fontMetrics().horizontalAdvance(QStringLiteral("https://www.example.com/index.html")));
    btnStart = new QPushButton(gbTestURL);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setMinimumWidth(75);
    btnExtractFromText = new QPushButton(gbTestURL);
    btnExtractFromText->setObjectName(QStringLiteral("btnExtractFromText"));
    btnExtractFromText->setMinimumWidth(111);
    auto *top = new QHBoxLayout(gbTestURL);
    top->addWidget(edtURL, 1);
    top->addWidget(btnStart);
    top->addWidget(btnExtractFromText);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsProxyList = new QWidget;
    tsProxyList->setObjectName(QStringLiteral("tsProxyList"));
    MemProxyList = makeMemo(tsProxyList, QStringLiteral("MemProxyList"), false);
    tsAvailableList = new QWidget;
    tsAvailableList->setObjectName(QStringLiteral("tsAvailableList"));
    MemResults = makeMemo(tsAvailableList, QStringLiteral("MemResults"), false);
    tsErrorList = new QWidget;
    tsErrorList->setObjectName(QStringLiteral("tsErrorList"));
    // Error messages are long; they wrap instead of scrolling sideways.
    MemERROR = makeMemo(tsErrorList, QStringLiteral("MemERROR"), true);
    tsProxyListText = new QWidget;
    tsProxyListText->setObjectName(QStringLiteral("tsProxyListText"));
    MemProxyListText = makeMemo(tsProxyListText, QStringLiteral("MemProxyListText"), false);
    MemProxyListText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemProxyListText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pcMain->addTab(tsProxyList, QString());
    pcMain->addTab(tsAvailableList, QString());
    pcMain->addTab(tsErrorList, QString());
    pcMain->addTab(tsProxyListText, QString());

    pbX = new QProgressBar(this);
    pbX->setObjectName(QStringLiteral("pbX"));
    pbX->setRange(0, 1);
    pbX->setValue(0);
    pbX->setTextVisible(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbTestURL);
    layout->addWidget(pcMain, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(pbX);

    setTabOrder(edtURL, btnStart);
    setTabOrder(btnStart, btnExtractFromText);
    setTabOrder(btnExtractFromText, pcMain);

    connect(btnStart, &QPushButton::clicked, this, &TfrmProxyTest::StartClick);
    connect(btnExtractFromText, &QPushButton::clicked, this, &TfrmProxyTest::ExtractFromTextClick);

    resize(560, 420);
    if (!restoreGeometry(yReadWindowState(kStateSection, QStringLiteral("Geometry"))))
        resize(560, 420);
}

void TfrmProxyTest::ApplyTexts()
{
    setWindowTitle(text("rsProxyTestCaption", "Proxy Test"));
    ShowButton();
    btnExtractFromText->setText(text("rsExtractFromText", "Extract From Text"));
    gbTestURL->setTitle(text("rsTestURL", "Test URL"));
    pcMain->setTabText(pcMain->indexOf(tsProxyList), text("rsProxyList", "Proxy List"));
    pcMain->setTabText(pcMain->indexOf(tsAvailableList), text("rsAvailableList", "Available List"));
    pcMain->setTabText(pcMain->indexOf(tsErrorList), text("rsErrorList", "Error List"));
    pcMain->setTabText(pcMain->indexOf(tsProxyListText), text("rsProxyListText", "Proxy List Text"));
    edtURL->setAccessibleName(gbTestURL->title());
    btnExtractFromText->setAccessibleName(btnExtractFromText->text());
    pcMain->setAccessibleName(text("rsProxyTestCaption", "Proxy Test"));
    MemProxyList->setAccessibleName(pcMain->tabText(0));
    MemResults->setAccessibleName(pcMain->tabText(1));
    MemERROR->setAccessibleName(pcMain->tabText(2));
    MemProxyListText->setAccessibleName(pcMain->tabText(3));
    pbX->setAccessibleName(text("rsProgress", "Progress"));
    lblStatus->setAccessibleName(text("rsStatus", "Status"));
}

void TfrmProxyTest::ShowButton()
{
    btnStart->setText(FStarting ? text("rsStop", "Stop") : text("rsStart", "Start"));
    btnStart->setAccessibleName(QString(btnStart->text()).remove(QLatin1Char('&')));
    // It does nothing during a run; show that.
    btnExtractFromText->setEnabled(!FStarting);
    btnStart->setIcon(FStarting ? yThemeIcon(QStringLiteral("process-stop"), QStringLiteral("stop"))
                                : yThemeIcon(QStringLiteral("media-playback-start"), QStringLiteral("start")));
}

// Replaces the defaults with stored values; a key missing from the file falls back to the same
// default.
void TfrmProxyTest::ReadSettings()
{
    if (!QFileInfo(settingsFile()).isFile())
        return;
    const auto ini = TyaIniFile::open(settingsFile());
    edtURL->setText(ini->readString(u"Default", u"ProxyURL", DefaultTestUrl()));
    FReadTimeout = ini->readInteger(u"Default", u"ReadTimeOut", 12000);
    FConnectTimeout = ini->readInteger(u"Default", u"ConnectTimeOut", 12000);
}

// The error list is neither loaded nor saved, so it lasts only as long as the window.
void TfrmProxyTest::LoadFiles()
{
    loadFile(MemProxyList, QStringLiteral("ProxyList.txt"));
    loadFile(MemResults, QStringLiteral("TestedProxies.txt"));
    loadFile(MemProxyListText, QStringLiteral("ProxyText.txt"));
}

void TfrmProxyTest::SaveAll()
{
    // Only the address is written back; the two time-outs are read from the file but have no
    // control in the window.
    yWriteIniString(settingsFile(), QStringLiteral("Default"), QStringLiteral("ProxyURL"), edtURL->text());
    saveFile(MemProxyList, QStringLiteral("ProxyList.txt"));
    saveFile(MemResults, QStringLiteral("TestedProxies.txt"));
    saveFile(MemProxyListText, QStringLiteral("ProxyText.txt"));
}

void TfrmProxyTest::StartClick()
{
    // The same button starts and stops. Stopping only sets FTerminated: the job's completion still
    // reaches Tested, whose call of TestNext sees the flag and ends the run.
    if (FStarting) {
        FTerminated = true;
        FStarting = false;
        ShowButton();
        pbX->setValue(0);
        // The request under way finishes first; a new run waits for it.
        btnStart->setEnabled(!FJob.Running());
        return;
    }
    // After a stop FStarting is already false while the last request may still be running, so the
    // job has to be asked as well.
    if (FJob.Running())
        return;
    FStarting = true;
    ShowButton();
    FTerminated = false;
    FAbort = false;

    yGetProxyManager()->Clear();
    // Blank lines count here too, because FIndex is a line number and not a count of tested
    // entries. With an empty list the total is 0, the bar gets a maximum of 1 and TestNext ends
    // the run at once.
    FLineTotal = int(linesOf(MemProxyList).size());
    pbX->setRange(0, std::max(FLineTotal, 1));
    pbX->setValue(0);
    // The address is fixed for the whole run, so editing the field meanwhile has no effect on it.
    FTestUrl = edtURL->text().trimmed();
    MemResults->clear();
    MemERROR->clear();
    FIndex = 0;
    TestNext();
}

void TfrmProxyTest::TestNext()
{
    for (;;) {
        const QStringList lines = linesOf(MemProxyList);
        if (FTerminated || FIndex >= FLineTotal || FIndex >= lines.size()) {
            EndRun();
            return;
        }
        FLine = yTrimText(lines.at(FIndex));
        if (!FLine.isEmpty())
            break;
        ++FIndex;
    }
    const TyaProxyItem item = yGetProxyManager()->AddItem(FLine);
    // The bar names the proxy under test and how many are done.
    QString shown = yProxyLineForDisplay(FLine);
    shown.replace(QLatin1Char('%'), QStringLiteral("%%"));
    pbX->setFormat(yFormatText(text("rsTestingProxy", "Testing %s (%d of %d done)"),
                               {shown, QString::number(FIndex), QString::number(FLineTotal)}));
    pbX->setTextVisible(true);
    const QString url = FTestUrl;
    const int connectTimeout = FConnectTimeout;
    const int readTimeout = FReadTimeout;
    FJob.Run([this, item, url, connectTimeout, readTimeout] {
        FResult = yProbeProxy(item, url, connectTimeout, readTimeout, &FAbort);
    }, [this] { Tested(); });
}

void TfrmProxyTest::Tested()
{
    // A failure goes to the error list with its password masked, and a 200 goes to the results as
    // the full line. Any other status that was not raised appears in neither list.
    if (FResult.Raised) {
        MemERROR->appendPlainText(QStringLiteral("Proxy: ") + yProxyLineForDisplay(FLine));
        MemERROR->appendPlainText(QStringLiteral("ERROR: ") + FResult.Error);
    } else if (FResult.StatusCode == 200) {
        MemResults->appendPlainText(FLine);
    }
    // After a stop the bar is already back at 0 and must stay there. FIndex is still the index of
    // the line just tested, so with 4 lines the bar reaches 3 before EndRun clears it.
    if (!FTerminated)
        pbX->setValue(FIndex);
    ++FIndex;
    // StartClick may have disabled the button while this request was finishing.
    btnStart->setEnabled(true);
    TestNext();
}

void TfrmProxyTest::EndRun()
{
    pbX->setValue(0);
    pbX->setTextVisible(false);
    FTerminated = false;
    FStarting = false;
    ShowButton();
    btnStart->setEnabled(true);
}

void TfrmProxyTest::ExtractFromTextClick()
{
    if (FStarting)
        return;
    QStringList found;
    for (const QString &line : MemProxyListText->toPlainText().split(QLatin1Char('\n'))) {
        const QString trimmed = yTrimText(line);
        if (trimmed.isEmpty())
            continue;
        const QString address = yExtractProxyAddress(trimmed);
        if (!address.isEmpty())
            found.append(address);
    }
    // Say what happened: the addresses land on another page.
    lblStatus->setText(found.isEmpty()
                           ? text("rsNoProxyExtracted", "No proxy address found in the text.")
                           : yFormatText(text("rsProxiesExtracted", "%d addresses added to the proxy list."),
                                         {QString::number(found.size())}));
    if (found.isEmpty())
        return;
    QString all = MemProxyList->toPlainText();
    if (!all.isEmpty() && !all.endsWith(QLatin1Char('\n')))
        all += QLatin1Char('\n');
    all += found.join(QLatin1Char('\n'));
    MemProxyList->setPlainText(all);
    pcMain->setCurrentWidget(tsProxyList);
}

} // namespace proxsift
