#pragma once
// Options: the program-wide settings on four pages (General, Download,
// Display, HotKey), always opened on the first page. OK and Apply store
// every field, write the settings and tell the window (which re-applies
// language, captions, fonts, columns, capture settings and hot keys); OK
// then closes.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *parent = nullptr);

    void accept() override;
    // Stores every field, writes the settings and fires their change.
    void Apply();

    // Why global hot keys cannot be registered (shown on the HotKey page);
    // empty when they can.
    void SetHotKeyNote(const QString &note);

    QTabWidget *Pages() const { return FPages; }
    QLineEdit *OutputPathEdit() const { return FOutputPath; }
    QComboBox *AddressBarBox() const { return FAddressBar; }
    QSpinBox *CaptureDelayBox() const { return FCaptureDelay; }
    QComboBox *LanguageBox() const { return FLanguage; }
    QCheckBox *AutoStartBox() const { return FAutoStart; }
    QSpinBox *PerGetBytesBox() const { return FPerGetBytes; }
    QSpinBox *ResponseTimeOutBox() const { return FResponseTimeOut; }
    QSpinBox *AutoRetryCountBox() const { return FAutoRetryCount; }
    QSpinBox *SpeedLimitBox() const { return FSpeedLimit; }
    QSpinBox *ItemSpeedLimitBox() const { return FItemSpeedLimit; }
    QSpinBox *PerHostConnectionsBox() const { return FPerHostConnections; }
    QLineEdit *CAFileEdit() const { return FCAFile; }
    QLabel *TrustLabel() const { return FTrust; }
    QLabel *ProxyInEffectLabel() const { return FProxyInEffect; }
    QCheckBox *CheckUniqueBox() const { return FCheckUnique; }
    QComboBox *FontBox() const { return FFont; }
    QSpinBox *FontSizeBox() const { return FFontSize; }
    QComboBox *HotKeyBox() const { return FHotKey; }
    QCheckBox *HotKeyCtrlBox() const { return FCtrl; }
    QCheckBox *HotKeyShiftBox() const { return FShift; }
    QCheckBox *HotKeyAltBox() const { return FAlt; }
    QComboBox *CaptureShortCutBox() const { return FCaptureShortCut; }
    QLabel *HotKeyNoteLabel() const { return FHotKeyNote; }

private:
    QWidget *MakeGeneralPage();
    QWidget *MakeDownloadPage();
    QWidget *MakeDisplayPage();
    QWidget *MakeHotKeyPage();
    void Load();
    void SetHotKey(const QString &text);
    void ShowTrust();

    QTabWidget *FPages = nullptr;
    // General
    QLineEdit *FOutputPath = nullptr;
    QComboBox *FAddressBar = nullptr;
    QSpinBox *FCaptureDelay = nullptr;
    QCheckBox *FSaveWindowState = nullptr, *FDisplayDetails = nullptr, *FFixedOutputPath = nullptr,
              *FAutoSaveFile = nullptr;
    QComboBox *FLanguage = nullptr;
    QCheckBox *FAutoStart = nullptr, *FCheckUpdate = nullptr;
    // Download
    QSpinBox *FPerGetBytes = nullptr, *FResponseTimeOut = nullptr, *FAutoRetryCount = nullptr;
    QSpinBox *FSpeedLimit = nullptr, *FItemSpeedLimit = nullptr, *FPerHostConnections = nullptr;
    QCheckBox *FUtf8 = nullptr, *FCheckUnique = nullptr;
    // Download: network (certificates and the proxy in effect)
    QLineEdit *FCAFile = nullptr;
    QLabel *FTrust = nullptr, *FProxyInEffect = nullptr;
    // Display
    QComboBox *FFont = nullptr;
    QSpinBox *FFontSize = nullptr;
    QCheckBox *FDisplayNo = nullptr, *FDisplayFileName = nullptr, *FDisplaySaveTo = nullptr,
              *FDisplayFileSize = nullptr, *FDisplayDownloadTime = nullptr, *FDisplayFileTime = nullptr,
              *FDisplayProgress = nullptr, *FDisplayDownloadSpeed = nullptr;
    // HotKey
    QCheckBox *FCtrl = nullptr, *FShift = nullptr, *FAlt = nullptr;
    QComboBox *FHotKey = nullptr;
    QComboBox *FCaptureShortCut = nullptr;
    QLabel *FHotKeyNote = nullptr;
};
