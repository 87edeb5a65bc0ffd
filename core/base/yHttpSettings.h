#pragma once
// The engine's settings from settings.ini beside the executable, section
// [Default]. Each getter reads the file again (through the parsed-file
// cache), so a change takes effect for the next HTTP client; the debug mode
// is the exception and is read once.

#include <QString>

// "DebugMode", default false; read on first use and kept.
bool yGetDebugMode();
// Replaces the value read once (a command-line switch, tests).
void ySetDebugMode(bool on);

int yGetReadTimeOut();        // "ReadTimeOut" ms, default 6000
int yGetConnectTimeOut();     // "ConnectTimeOut" ms, default 12000
QString yGetUserAgent();      // "UserAgent", default yDefaultUserAgent()
bool yGetDisableTcpipParams(); // "DisableTcpipParams", default false
// A page larger than this fails ("MaxPageSize" bytes, default 64 MiB; 0:
// no limit), and so does one whose fetch takes longer than
// "PageTimeLimit" seconds (default 300; 0: no limit).
qint64 yGetMaxPageBytes();
int yGetPageTimeLimit();
// Values that replace the settings for this process (the runner's command
// line, tests); a negative value goes back to the setting.
void ySetPageLimits(qint64 maxBytes, int seconds);

// "CAFile": a PEM bundle of certificate authorities used instead of the
// system's store for HTTPS (tests use it for their self-signed server).
// Empty: the system's store.
QString yGetCAFile();

// Both of the above from one look at the settings file (once per request).
struct TyaConnectSettings {
    int ConnectTimeOutMs = 12000;
    QString CAFile;
};
TyaConnectSettings yGetConnectSettings();

// What every HTTP client is made with, from one look at the settings file
// (each client would otherwise find and open it once per value).
struct TyaClientSettings {
    int ReadTimeOutMs = 6000;
    int ConnectTimeOutMs = 12000;
    QString UserAgent;
    QString CAFile;
};
TyaClientSettings yGetClientSettings();

// yGetMaxPageBytes and yGetPageTimeLimit from one look at the file.
struct TyaPageLimits {
    qint64 MaxBytes = 0;
    int Seconds = 0;
};
TyaPageLimits yGetPageLimits();

// The User-Agent used when settings.ini names none. The rule-debugging
// library sets its own at load time.
QString yDefaultUserAgent();
void ySetDefaultUserAgent(const QString &agent);

// Path of the settings file the getters read.
QString ySettingsFilePath();
