#pragma once
// The main program's settings in "settings.ini" beside the executable,
// section [Default] plus the recent project list in [RecentFiles].
// The file is shared with the companion programs: every write changes single
// keys and leaves the rest of the file as it is.
//
// One object per process (yGetSysSettings), owned by the window thread. The
// engine reads its few keys straight from the file instead.

#include <QString>
#include "shared/yUserAgent.h"

#include <QStringList>

class TyaSysSettings;
using TyaSettingsChangeHook = void (*)(TyaSysSettings &sender, void *context);

class TyaSysSettings
{
public:
    // Every field at its default; the file is not read.
    TyaSysSettings();

    static QString GetIniFileName(); // yConfigDir() + "settings.ini"

    // Reads every key with its default (a missing key or an unreadable
    // number gives the default) and appends the values of [RecentFiles] in
    // file order. A missing file changes nothing.
    void Read();
    // Writes every key of [Default] in order, then the first nine recent
    // files as File0..File8, in one rewrite of the file. Answers false when
    // the file cannot be written (e.g. a read-only folder); it is then unchanged.
    bool Write() const;

    // Tells the listener that the settings were changed (Options dialog).
    void Change();
    void SetOnChange(TyaSettingsChangeHook hook, void *context);

    // Trims the name, drops an entry equal to it ignoring case, puts it
    // first and, when more than nine entries remain, drops the last one.
    void AddRecentFile(const QString &fileName);

    // AddressBarName, or the language text rsAddressName when it is empty.
    QString GetAddressBarName() const;

    // The stored key; the system start entry itself may differ.
    bool AutoStart() const { return FAutoStart; }
    // Ties the program to the session start. Equal to the entry's current
    // state: nothing happens. Otherwise the value is taken and the entry
    // written (true) or removed (false). Answers false when the entry could
    // not be written or removed.
    bool SetAutoStart(bool value);
    // Whether the system start entry exists (what the Options dialog shows).
    static bool AutoStartEntryExists();

    // [Default], in the order they are written.
    bool ShowDownloads = true;
    bool ShowCategories = true;
    bool ParseAndDownload = true;
    bool DownloadAfterParse = false;
    bool ShowStartURLs = true;
    bool ShowToolbar = true;
    int LeftAreaWidth = -1;
    int RightTopAreaHeight = -1;
    int MainLeft = -1;
    int MainTop = -1;
    int MainWidth = -1;
    int MainHeight = -1;
    QString LastFile;
    QString RuleFile;
    QString OutputPath = QStringLiteral("Output");
    int ItemDisplayMode = 0;
    QString Language;
    bool SaveWindowState = true;
    int FontSize = 9;
    bool DisplayMode = false;
    QString FontName = QStringLiteral("Tahoma");
    // AutoStart: FAutoStart below
    bool FixedOutputPath = false;
    bool DisplayNo = true;
    bool DisplayFileName = true;
    bool DisplaySaveTo = true;
    bool DisplayFileSize = true;
    bool DisplayDownloadTime = true;
    bool DisplayFileTime = false;
    bool DisplayProgress = true;
    int RepaintInterval = 100;
    bool DisplayDownloadSpeed = true;
    bool MaxState = false;
    bool CheckUnique = true;
    bool UseProxyList = false;
    bool AutoSaveFile = true;
    // Seconds between saves of a running project while it changes (with
    // AutoSaveFile); 0: only at a step's end.
    int AutoSaveInterval = 30;
    bool CheckUpdate = true;
    QString UserAgent = yBuiltInUserAgent();
    qint64 PerGetBytes = 102400;
    int ResponseTimeOut = 60;
    int AutoRetryCount = 6;
    // Download limits, bytes per second (all downloads together, each
    // download) and connections to one host across downloads; 0: none.
    qint64 SpeedLimit = 0;
    qint64 ItemSpeedLimit = 0;
    int PerHostConnections = 0;
    bool UTF8Encoding = true;
    QString URLCaptureShortCut = QStringLiteral("F8");
    int URLCaptureDelay = 1000;
    QString AddressBarName;
    QString RestoreMainHotKeyStr = QStringLiteral("Ctrl+M");

    // Most recent first.
    QStringList RecentFiles;

    static constexpr int kMaxRecentFiles = 9;

private:
    friend struct TyaSysSettingsKeys;

    bool FAutoStart = false;
    TyaSettingsChangeHook FOnChange = nullptr;
    void *FOnChangeContext = nullptr;
};

// The process-wide settings, made on first use (thread-safe) with the
// defaults (not read) and freed at exit.
TyaSysSettings *yGetSysSettings();
