/*
 * Shows the program's settings on four tabs and writes them back. The constructor builds the
 * pages, then Load copies the shared settings object into the widgets. Until Apply runs, edits
 * stay in the widgets, apart from the start-up state that is read from the session itself. Apply
 * copies them to the settings object, writes the file and then calls Change; OK does the same and
 * closes the dialog. A new option therefore needs a widget, a line in Load and a line in Apply.
 */
#include "TfrmOptions.h"

#include "Main/capture/yHotKeyText.h"
#include "core/base/yHttpSettings.h"
#include "core/net/yCurlProxy.h"
#include "core/net/yCurlTrust.h"
#include "gui/yDialogButtons.h"
#include "gui/yFolderToBrowse.h"
#include "gui/yLang.h"
#include "shared/yAppPaths.h"
#include "gui/yMessageBox.h"
#include "shared/TyaAppInfo.h"
#include "shared/TyaLanguageMaster.h"
#include "shared/TyaIniWriter.h"
#include "shared/TyaSysSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key and text go to yLang for the caption. The box starts unchecked; its real state comes
// from Load.
QCheckBox *makeCheck(const char *name, const char *key, const char *text, QWidget *parent)
{
    auto *box = new QCheckBox(yLang(key, text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The range also limits setValue: a stored number outside it is shown as the nearest bound, and
// Apply writes that bound back. A capture delay of 50 with a low of 100 shows, and is saved, as
// 100.
QSpinBox *makeNumber(const char *name, const QString &caption, int low, int high, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    box->setRange(low, high);
    return box;
}

} // namespace

TfrmOptions::TfrmOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(yLangPlain("rsOptions", "Options"));
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcOptions"));
    FPages->addTab(MakeGeneralPage(), yLang("rsGeneral", "General"));
    FPages->addTab(MakeDownloadPage(), yLang("rsDownload", "Download"));
    FPages->addTab(MakeDisplayPage(), yLang("rsDisplay", "Display"));
    FPages->addTab(MakeHotKeyPage(), yLang("rsHotKey", "HotKey"));
    layout->addWidget(FPages);
    QDialogButtonBox *buttons =
        yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, "rsOk");
    // Apply is wired by hand because a button box does not emit accepted or rejected for it; the
    // dialog stays open after the click.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &TfrmOptions::Apply);
    layout->addWidget(buttons);
    // Load writes through the widget members without testing them, so the pages must have been
    // built first. It must run only once, because it appends the languages to their list.
    Load();
    FPages->setCurrentIndex(0);
}

// The page is made without a parent; addTab in the constructor gives it to the tab widget, which
// then owns it. The same holds for the other pages.
QWidget *TfrmOptions::MakeGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *options = new QGroupBox(yLang("rsOptions", "Options"), page);
    auto *form = new QFormLayout(options);

    const QString outputCaption = yLang("rsOutputPath", "Output Path");
    auto *outputRow = new QHBoxLayout;
    FOutputPath = new QLineEdit(options);
    FOutputPath->setObjectName(QStringLiteral("edtOutputPath"));
    FOutputPath->setAccessibleName(outputCaption);
    auto *browse = new QToolButton(options);
    browse->setObjectName(QStringLiteral("btnBrowseOutputPath"));
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(outputCaption);
    connect(browse, &QToolButton::clicked, this, [this] {
        // Opens at the folder the field names (relative to the program's).
        const QString folder = QFileDialog::getExistingDirectory(this, yLang("rsOutputPath", "Output Path"),
                                                                 yFolderToBrowse(FOutputPath->text(), yAppDir()));
        // A cancelled folder dialog returns an empty string, which must not wipe the path already
        // in the field.
        if (!folder.isEmpty())
            FOutputPath->setText(folder);
    });
    outputRow->addWidget(FOutputPath, 1);
    outputRow->addWidget(browse);
    form->addRow(outputCaption, outputRow);

    const QString addressCaption = yLang("rsAddressBarName", "Address bar name");
    FAddressBar = new QComboBox(options);
    FAddressBar->setObjectName(QStringLiteral("cbAddressBarName"));
    // Editable, so that a name other than the two offered can be typed, and so that Load can show
    // a stored name that is not in the list.
    FAddressBar->setEditable(true);
    FAddressBar->setAccessibleName(addressCaption);
    FAddressBar->addItems({yLang("rsAddressName", "Address"),
                           yLang("rsAddressNameFireFox", "Search Bookmarks and History")});
    form->addRow(addressCaption, FAddressBar);

    const QString delayCaption = yLang("rsURLCaptureDelay", "URL capture delay");
    // The low bound is the same 100 ms below which TyaObjectDrawHelper::SetDelay does not go.
    FCaptureDelay = makeNumber("seCaptureDelay", delayCaption, 100, 1000000, options);
    FCaptureDelay->setSuffix(QLatin1Char(' ') + yLang("rsMilliseconds", "Milliseconds"));
    form->addRow(delayCaption, FCaptureDelay);

    FSaveWindowState = makeCheck("chkSaveWindowState", "rsSaveWindowState", "Save window state on exit", options);
    FDisplayDetails = makeCheck("chkDisplayDetails", "rsDisplayDetails", "Display details", options);
    FFixedOutputPath = makeCheck("chkFixedOutputPath", "rsFixedOutputPath", "Fixed output path", options);
    FAutoSaveFile = makeCheck("chkAutoSaveFile", "rsAutoSaveFile", "Auto save file", options);
    for (QCheckBox *box : {FSaveWindowState, FDisplayDetails, FFixedOutputPath, FAutoSaveFile})
        form->addRow(QString(), box);
    layout->addWidget(options);

    auto *system = new QGroupBox(yLang("rsSystem", "System"), page);
    auto *systemForm = new QFormLayout(system);
    const QString languageCaption = yLang("rsLanguage", "Language");
    // Left empty here: Load fills it from the language master.
    FLanguage = new QComboBox(system);
    FLanguage->setObjectName(QStringLiteral("cbLanguage"));
    FLanguage->setAccessibleName(languageCaption);
    systemForm->addRow(languageCaption, FLanguage);
    FAutoStart = makeCheck("chkAutoStart", "rsAutoStartCaption", "Start on system startup", system);
    FCheckUpdate = makeCheck("chkCheckUpdate", "rsCheckUpdate", "Check update", system);
    systemForm->addRow(QString(), FAutoStart);
    systemForm->addRow(QString(), FCheckUpdate);
    layout->addWidget(system);
    layout->addStretch(1);
    return page;
}

QWidget *TfrmOptions::MakeDownloadPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *options = new QGroupBox(yLang("rsOptions", "Options"), page);
    auto *form = new QFormLayout(options);
    const QString bytesCaption = yLang("rsPerGetBytes", "Get bytes each time");
    // The box counts in KB while the setting holds bytes; Load divides by 1024 and Apply
    // multiplies.
    FPerGetBytes = makeNumber("sePerGetBytes", bytesCaption, 0, 100000000, options);
    FPerGetBytes->setSuffix(QLatin1Char(' ') + yLang("rsKB", "KB"));
    form->addRow(bytesCaption, FPerGetBytes);
    const QString responseCaption = yLang("rsResponseTimeOut", "Response time out");
    // The range starts at -1 so that a stored -1 passes through the dialog unchanged; a low of 0
    // would turn it into 0. The retry count below follows the same rule.
    FResponseTimeOut = makeNumber("seResponseTimeOut", responseCaption, -1, 100000000, options);
    FResponseTimeOut->setSuffix(QLatin1Char(' ') + yLang("rsSeconds", "Seconds"));
    form->addRow(responseCaption, FResponseTimeOut);
    FUtf8 = makeCheck("chkUtf8", "rsUseUTF8Encoding", "Use UTF8 encoding", options);
    FCheckUnique = makeCheck("chkCheckUnique", "rsCheckUnique", "Check unique", options);
    form->addRow(QString(), FUtf8);
    form->addRow(QString(), FCheckUnique);
    const QString retryCaption = yLang("rsAutoRetryCount", "Auto retry count");
    FAutoRetryCount = makeNumber("seAutoRetryCount", retryCaption, -1, 10000, options);
    form->addRow(retryCaption, FAutoRetryCount);
    layout->addWidget(options);

    // 0 in each: no limit.
    auto *limits = new QGroupBox(yLang("rsLimits", "Limits (0: none)"), page);
    auto *limitForm = new QFormLayout(limits);
    const QString perSecond = QLatin1Char(' ') + yLang("rsKBPerSecond", "KB/s");
    const QString speedCaption = yLang("rsSpeedLimit", "Speed limit of all downloads");
    // Both speed boxes share the bounds that Load clamps to, so a change of the maximum has to be
    // made in both places.
    FSpeedLimit = makeNumber("seSpeedLimit", speedCaption, 0, 10000000, limits);
    FSpeedLimit->setSuffix(perSecond);
    limitForm->addRow(speedCaption, FSpeedLimit);
    const QString itemSpeedCaption = yLang("rsItemSpeedLimit", "Speed limit of each download");
    FItemSpeedLimit = makeNumber("seItemSpeedLimit", itemSpeedCaption, 0, 10000000, limits);
    FItemSpeedLimit->setSuffix(perSecond);
    limitForm->addRow(itemSpeedCaption, FItemSpeedLimit);
    const QString hostCaption = yLang("rsPerHostConnections", "Connections to one host");
    FPerHostConnections = makeNumber("sePerHostConnections", hostCaption, 0, 1000, limits);
    limitForm->addRow(hostCaption, FPerHostConnections);
    layout->addWidget(limits);

    // What curl users set applies here too; the page says what is in effect.
    auto *network = new QGroupBox(yLang("rsNetwork", "Network"), page);
    auto *networkForm = new QFormLayout(network);
    const QString caCaption = yLang("rsCAFile", "Certificate authorities (PEM file)");
    auto *caRow = new QHBoxLayout;
    FCAFile = new QLineEdit(network);
    FCAFile->setObjectName(QStringLiteral("edtCAFile"));
    FCAFile->setAccessibleName(caCaption);
    FCAFile->setPlaceholderText(yLang("rsCAFileNone", "none: SSL_CERT_FILE, SSL_CERT_DIR, CURL_CA_BUNDLE or the system's"));
    auto *caBrowse = new QToolButton(network);
    caBrowse->setObjectName(QStringLiteral("btnBrowseCAFile"));
    caBrowse->setText(QStringLiteral("..."));
    caBrowse->setAccessibleName(caCaption);
    // The caption is captured by value, since the local variable is gone by the time the button is
    // clicked.
    connect(caBrowse, &QToolButton::clicked, this, [this, caCaption] {
        const QString file = QFileDialog::getOpenFileName(this, caCaption, FCAFile->text(),
                                                          yLang("rsPemFiles", "Certificates (*.pem *.crt);;All files (*)"));
        if (!file.isEmpty())
            FCAFile->setText(file);
    });
    // The signal comes for typing and for setText alike, so the trust line follows the keyboard,
    // the browse button and Load. The label it writes to is created a few lines further on, so
    // nothing may change the field's text before that.
    connect(FCAFile, &QLineEdit::textChanged, this, [this] { ShowTrust(); });
    caRow->addWidget(FCAFile, 1);
    caRow->addWidget(caBrowse);
    networkForm->addRow(caCaption, caRow);
    FTrust = new QLabel(network);
    FTrust->setObjectName(QStringLiteral("lblTrust"));
    FTrust->setWordWrap(true);
    networkForm->addRow(yLang("rsTrustInEffect", "Trusted now"), FTrust);
    FProxyInEffect = new QLabel(network);
    FProxyInEffect->setObjectName(QStringLiteral("lblProxyInEffect"));
    FProxyInEffect->setWordWrap(true);
    // Selectable, so that the proxy text can be copied.
    FProxyInEffect->setTextInteractionFlags(Qt::TextSelectableByMouse);
    networkForm->addRow(yLang("rsProxyInEffect", "Proxy in effect"), FProxyInEffect);
    layout->addWidget(network);
    layout->addStretch(1);
    return page;
}

// Shows which certificates would apply with the text now in the field, before it is saved. An
// empty Source means the system's store, "CAFile" means the field's own file, and any other Source
// is shown in brackets after its paths: CAFile "/a.pem", CAPath "/certs" and Source "X" give
// "/a.pem, /certs (X)".
void TfrmOptions::ShowTrust()
{
    const TyaTrustPaths trust = yTrustPaths(FCAFile->text());
    QString text;
    if (trust.Source.isEmpty())
        text = yLang("rsTrustSystem", "the system's certificate store");
    else if (trust.Source == QLatin1String("CAFile"))
        text = QDir::toNativeSeparators(trust.CAFile);
    else {
        QStringList places;
        // Either path may be empty; skipping it avoids a stray comma in the joined text.
        for (const QString &place : {trust.CAFile, trust.CAPath})
            if (!place.isEmpty())
                places << QDir::toNativeSeparators(place);
        text = places.join(QLatin1String(", ")) + QStringLiteral(" (") + trust.Source + u')';
    }
    FTrust->setText(text);
}

QWidget *TfrmOptions::MakeDisplayPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *fontGroup = new QGroupBox(yLang("rsFont", "Font"), page);
    auto *fontRow = new QHBoxLayout(fontGroup);
    FFont = new QComboBox(fontGroup);
    FFont->setObjectName(QStringLiteral("cbFontName"));
    FFont->setAccessibleName(yLang("rsFont", "Font"));
    QStringList families = QFontDatabase::families();
    // Sorted without regard to case, so families starting with a small letter do not all land at
    // the end.
    families.sort(Qt::CaseInsensitive);
    FFont->addItems(families);
    FFontSize = makeNumber("seFontSize", yLang("rsFontSize", "Font size"), 1, 100, fontGroup);
    fontRow->addWidget(FFont, 1);
    fontRow->addWidget(FFontSize);
    layout->addWidget(fontGroup);

    auto *columns = new QGroupBox(yLang("rsDownloads", "Downloads"), page);
    auto *grid = new QGridLayout(columns);
    FDisplayNo = makeCheck("chkDisplayNo", "rsDisplayNo", "Display No", columns);
    FDisplayFileName = makeCheck("chkDisplayFileName", "rsDisplayFileName", "Display file name", columns);
    FDisplaySaveTo = makeCheck("chkDisplaySaveTo", "rsDisplaySaveTo", "Display save to", columns);
    FDisplayFileSize = makeCheck("chkDisplayFileSize", "rsDisplayFileSize", "Display file size", columns);
    FDisplayDownloadTime = makeCheck("chkDisplayDownloadTime", "rsDisplayDownloadTime", "Display download time", columns);
    FDisplayFileTime = makeCheck("chkDisplayFileTime", "rsDisplayFileTime", "Display file time", columns);
    FDisplayProgress = makeCheck("chkDisplayProgress", "rsDisplayProgress", "Display progress", columns);
    FDisplayDownloadSpeed =
        makeCheck("chkDisplayDownloadSpeed", "rsDisplayDownloadSpeed", "Display download speed", columns);
    int i = 0;
    // The order of this list is the order on the page, two boxes to a row. Index 5, the file time,
    // goes to row 5 / 2 = 2 and column 5 % 2 = 1, which is the right-hand box of the third row.
    for (QCheckBox *box : {FDisplayNo, FDisplayFileName, FDisplaySaveTo, FDisplayFileSize, FDisplayDownloadTime,
                           FDisplayFileTime, FDisplayProgress, FDisplayDownloadSpeed}) {
        grid->addWidget(box, i / 2, i % 2);
        ++i;
    }
    layout->addWidget(columns);
    layout->addStretch(1);
    return page;
}

// Builds two groups: the hot key for the main window, put together from modifier boxes and a key,
// and the capture shortcut, picked as one finished text.
QWidget *TfrmOptions::MakeHotKeyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *restore = new QGroupBox(yLang("rsRestoreHideMain", "Restore/hide main window"), page);
    auto *row = new QHBoxLayout(restore);
    FCtrl = makeCheck("chkCtrl", "rsCtrl", "Ctrl", restore);
    FShift = makeCheck("chkShift", "rsShift", "Shift", restore);
    FAlt = makeCheck("chkAlt", "rsAlt", "Alt", restore);
    FHotKey = new QComboBox(restore);
    FHotKey->setObjectName(QStringLiteral("cbHotKey"));
    FHotKey->setAccessibleName(yLang("rsRestoreHideMain", "Restore/hide main window"));
    QStringList keys;
    GetValidKeys(keys);
    FHotKey->addItems(keys);
    auto *hotKeyDefault = new QPushButton(yLang("rsDefault", "Default"), restore);
    hotKeyDefault->setObjectName(QStringLiteral("btnHotKeyDefault"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
    // button; switched off, Enter stays with the dialog's default button.
    hotKeyDefault->setAutoDefault(false);
    // Goes through SetHotKey, so Shift and Alt are cleared as well as Ctrl set and M chosen. The
    // setting itself changes only with Apply.
    connect(hotKeyDefault, &QPushButton::clicked, this, [this] { SetHotKey(QStringLiteral("Ctrl+M")); });
    row->addWidget(FCtrl);
    row->addWidget(FShift);
    row->addWidget(FAlt);
    row->addWidget(FHotKey, 1);
    row->addWidget(hotKeyDefault);
    layout->addWidget(restore);

    auto *capture = new QGroupBox(yLang("rsURLCapture", "URL Capture"), page);
    auto *captureRow = new QHBoxLayout(capture);
    FCaptureShortCut = new QComboBox(capture);
    FCaptureShortCut->setObjectName(QStringLiteral("cbCaptureShortCut"));
    FCaptureShortCut->setAccessibleName(yLangPlain("rsURLCapture", "URL Capture"));
    FCaptureShortCut->addItems(yShortCutTexts());
    auto *captureDefault = new QPushButton(yLang("rsDefault", "Default"), capture);
    captureDefault->setObjectName(QStringLiteral("btnCaptureDefault"));
    captureDefault->setAutoDefault(false);
    // findText gives -1 for a text that is not offered, which would leave the box without a
    // choice; Apply then keeps the stored shortcut.
    connect(captureDefault, &QPushButton::clicked, this,
            [this] { FCaptureShortCut->setCurrentIndex(FCaptureShortCut->findText(QStringLiteral("F8"))); });
    captureRow->addWidget(FCaptureShortCut, 1);
    captureRow->addWidget(captureDefault);
    layout->addWidget(capture);

    FHotKeyNote = new QLabel(page);
    FHotKeyNote->setObjectName(QStringLiteral("lblHotKeyNote"));
    FHotKeyNote->setWordWrap(true);
    // Hidden until SetHotKeyNote is given a text, so an empty note takes no room on the page.
    FHotKeyNote->hide();
    layout->addWidget(FHotKeyNote);
    layout->addStretch(1);
    return page;
}

// The text decides the visibility: an empty note hides the label. Neither Load nor Apply touches
// it, so a note stays until the next call.
void TfrmOptions::SetHotKeyNote(const QString &note)
{
    FHotKeyNote->setText(note);
    FHotKeyNote->setVisible(!note.isEmpty());
}

// Takes a hot-key text apart and sets the widgets from it, the reverse of GetHotKeyStr in Apply.
// "Ctrl+Shift+F9" checks Ctrl and Shift, clears Alt and selects F9.
void TfrmOptions::SetHotKey(const QString &text)
{
    const TyaHotKeyParts parts = SeparateKeyStr(text);
    FCtrl->setChecked(parts.Ctrl);
    FShift->setChecked(parts.Shift);
    FAlt->setChecked(parts.Alt);
    // MatchFixedString ignores case, so "f9" finds "F9". A key that is not in the list gives -1
    // and leaves nothing selected.
    FHotKey->setCurrentIndex(FHotKey->findText(parts.Key, Qt::MatchFixedString));
}

// Copies the settings into the widgets, converting units and limiting values on the way. Whatever
// is shown here is what Apply writes back, even if the user changes nothing; where a combo box
// finds no match, its index is -1 and Apply mostly keeps the stored value instead.
void TfrmOptions::Load()
{
    const TyaSysSettings *s = yGetSysSettings();
    FOutputPath->setText(s->OutputPath);
    FAddressBar->setCurrentText(s->GetAddressBarName());
    FCaptureDelay->setValue(s->URLCaptureDelay);
    FSaveWindowState->setChecked(s->SaveWindowState);
    FDisplayDetails->setChecked(s->DisplayMode);
    FFixedOutputPath->setChecked(s->FixedOutputPath);
    FAutoSaveFile->setChecked(s->AutoSaveFile);
    const TyaLanguageMaster *languages = yGetLanguageMaster();
    // The title is what the user sees; the name is kept as item data, because that is what gets
    // stored. Indexes without an item are skipped.
    for (int i = 0; i < languages->LanguageCount(); ++i)
        if (const TyaLanguageItem *item = languages->GetItem(i))
            FLanguage->addItem(item->FTitle, item->FName);
    // No language chosen yet: the program's own one is in use.
    QString language = s->Language.isEmpty() ? yGetAppInfo()->Language() : s->Language;
    // The ending is three characters long and is cut before the search, so "x.en" is looked up as
    // "x".
    if (language.endsWith(QLatin1String(".en"), Qt::CaseInsensitive))
        language.chop(3);
    // Searches the item data, not the titles, and ignores case. Without a match the box shows no
    // choice and Apply leaves the stored language alone.
    FLanguage->setCurrentIndex(FLanguage->findData(language, Qt::UserRole, Qt::MatchFixedString));
    // The session's start entry itself, not the stored key.
    FAutoStart->setChecked(TyaSysSettings::AutoStartEntryExists());
    FCheckUpdate->setChecked(s->CheckUpdate);
    FCAFile->setText(yGetCAFile());
    // Called directly because setText emits no textChanged when the text stays the same: with no
    // file stored, the field goes from empty to empty and the trust line would remain blank.
    ShowTrust();
    FProxyInEffect->setText(yProxyInEffect().join(u'\n'));

    // The limit is applied in 64 bits before the cast to int, so a huge stored value cannot wrap.
    // The division rounds down: 1536 bytes shows as 1 KB, and Apply then stores 1024.
    FPerGetBytes->setValue(int(std::min<qint64>(s->PerGetBytes / 1024, 100000000)));
    FResponseTimeOut->setValue(s->ResponseTimeOut);
    FUtf8->setChecked(s->UTF8Encoding);
    FCheckUnique->setChecked(s->CheckUnique);
    FAutoRetryCount->setValue(s->AutoRetryCount);
    // Bytes per second become KB per second, held within the box's range: 2097152 shows as 2048,
    // and a negative value shows as 0, which means no limit.
    FSpeedLimit->setValue(int(std::clamp<qint64>(s->SpeedLimit / 1024, 0, 10000000)));
    FItemSpeedLimit->setValue(int(std::clamp<qint64>(s->ItemSpeedLimit / 1024, 0, 10000000)));
    FPerHostConnections->setValue(std::clamp(s->PerHostConnections, 0, 1000));

    // A stored font that is not installed here gives way to the application's default family.
    // Apply then saves that family in place of the stored one.
    const int font = FFont->findText(s->FontName, Qt::MatchFixedString);
    FFont->setCurrentIndex(font >= 0 ? font : FFont->findText(QFont().family(), Qt::MatchFixedString));
    FFontSize->setValue(s->FontSize);
    FDisplayNo->setChecked(s->DisplayNo);
    FDisplayFileName->setChecked(s->DisplayFileName);
    FDisplaySaveTo->setChecked(s->DisplaySaveTo);
    FDisplayFileSize->setChecked(s->DisplayFileSize);
    FDisplayDownloadTime->setChecked(s->DisplayDownloadTime);
    FDisplayFileTime->setChecked(s->DisplayFileTime);
    FDisplayProgress->setChecked(s->DisplayProgress);
    FDisplayDownloadSpeed->setChecked(s->DisplayDownloadSpeed);

    SetHotKey(s->RestoreMainHotKeyStr);
    // A stored shortcut that is not among the offered texts leaves the box without a choice, which
    // Apply reads as "keep the old one".
    FCaptureShortCut->setCurrentIndex(FCaptureShortCut->findText(s->URLCaptureShortCut, Qt::MatchFixedString));
}

// Copies the widgets into the shared settings, saves them and announces the change. A failure is
// reported, but it does not stop the later steps that can still be done, and the new values remain
// in the settings object.
void TfrmOptions::Apply()
{
    TyaSysSettings *s = yGetSysSettings();
    // Without a choice, currentData would be an invalid value and turn the stored language into an
    // empty text.
    if (FLanguage->currentIndex() >= 0)
        s->Language = FLanguage->currentData().toString();
    // The start entry can fail on its own, apart from the settings file, so it has its own notice;
    // the other options are still applied.
    if (!s->SetAutoStart(FAutoStart->isChecked()))
        yNotice(this, yLang("rsAutoStartFailed", "The start entry of the session could not be changed."), true);
    s->OutputPath = FOutputPath->text();
    s->AddressBarName = FAddressBar->currentText();
    s->URLCaptureDelay = FCaptureDelay->value();
    s->SaveWindowState = FSaveWindowState->isChecked();
    s->DisplayMode = FDisplayDetails->isChecked();
    s->FixedOutputPath = FFixedOutputPath->isChecked();
    s->AutoSaveFile = FAutoSaveFile->isChecked();
    s->CheckUpdate = FCheckUpdate->isChecked();
    // Widened before the multiplication: the highest entry, 100000000 KB, is 102400000000 bytes,
    // far beyond a 32-bit int. The two speed limits need the same care.
    s->PerGetBytes = qint64(FPerGetBytes->value()) * 1024;
    s->ResponseTimeOut = FResponseTimeOut->value();
    s->UTF8Encoding = FUtf8->isChecked();
    s->CheckUnique = FCheckUnique->isChecked();
    s->AutoRetryCount = FAutoRetryCount->value();
    s->SpeedLimit = qint64(FSpeedLimit->value()) * 1024;
    s->ItemSpeedLimit = qint64(FItemSpeedLimit->value()) * 1024;
    s->PerHostConnections = FPerHostConnections->value();
    // With no font selected, currentText would be empty and replace the stored name.
    if (FFont->currentIndex() >= 0)
        s->FontName = FFont->currentText();
    s->FontSize = FFontSize->value();
    s->DisplayNo = FDisplayNo->isChecked();
    s->DisplayFileName = FDisplayFileName->isChecked();
    s->DisplaySaveTo = FDisplaySaveTo->isChecked();
    s->DisplayFileSize = FDisplayFileSize->isChecked();
    s->DisplayDownloadTime = FDisplayDownloadTime->isChecked();
    s->DisplayFileTime = FDisplayFileTime->isChecked();
    s->DisplayProgress = FDisplayProgress->isChecked();
    s->DisplayDownloadSpeed = FDisplayDownloadSpeed->isChecked();
    // Ctrl and Shift checked with F9 chosen gives "Ctrl+Shift+F9". The false stands for Win, which
    // has no box on this page.
    s->RestoreMainHotKeyStr =
        GetHotKeyStr(FCtrl->isChecked(), FShift->isChecked(), FAlt->isChecked(), false, FHotKey->currentText());
    // Keeps a stored shortcut that Load could not find in the list.
    if (FCaptureShortCut->currentIndex() >= 0)
        s->URLCaptureShortCut = FCaptureShortCut->currentText();
    // The certificate file is not stored through the settings object: it gets its own write, after
    // this one has succeeded and only when the trimmed text differs from the value in use. Both
    // results end up in the one flag.
    bool written = s->Write();
    // Read by the engine from the file itself for every request.
    if (written && FCAFile->text().trimmed() != yGetCAFile())
        written = yWriteIniString(TyaSysSettings::GetIniFileName(), QStringLiteral("Default"), QStringLiteral("CAFile"),
                                  FCAFile->text().trimmed());
    // One notice covers both writes, since they go to the same file.
    if (!written)
        yNotice(this, yLang("rsErrorSaveFile", "Cannot save the file:") + QLatin1Char(' ') + TyaSysSettings::GetIniFileName(), true);
    // Comes last, after the certificate path is written too, so that whatever reacts to it finds
    // the new values. It is also called when saving failed, because the settings object has
    // already changed.
    s->Change();
}

// OK is Apply followed by closing, and the dialog closes even when Apply reported a failure.
// Cancel skips this but does not undo an earlier click on Apply.
void TfrmOptions::accept()
{
    Apply();
    QDialog::accept();
}
