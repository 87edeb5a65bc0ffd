/*
 * Checks how settings travel between a TyaSysSettings object and settings.ini in a per-test
 * folder, and how the recent-file list, the change listener, the address bar name and the
 * session's autostart entry behave. Most file tests lay down raw text, call Read or Write, and
 * then look through a second object, TyaIniFile or the raw text. The app folder, the language
 * lines and XDG_CONFIG_HOME are shared by the whole process, so a test that changes one has to put
 * it back before the next test runs.
 */
#include "shared/TyaSysSettings.h"

#include "shared/TyaIniFile.h"
#include "shared/yAutoStart.h"
#include "shared/yLanguageText.h"

#include "AppDirScope.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the raw text instead of parsed keys, so that comments and line order can be checked too.
QString settingsText(const AppDirScope &app)
{
    return QString::fromUtf8(app.dir.read("settings.ini"));
}

} // namespace

TEST(TyaSysSettings, MissingFileKeepsEveryDefault)
{
    AppDirScope app;
    TyaSysSettings s;
    // A value that differs from the default shows that Read leaves fields alone when there is no
    // file, instead of resetting them.
    s.LastFile = "kept";
    s.Read();
    EXPECT_EQ(s.LastFile, QString("kept"));
    EXPECT_TRUE(s.RecentFiles.isEmpty());
    EXPECT_EQ(TyaSysSettings::GetIniFileName(), app.dir.path() + "settings.ini");
}

TEST(TyaSysSettings, ReadsValuesAndFallsBackPerKey)
{
    AppDirScope app;
    app.dir.write("settings.ini",
                  "garbage line before any section\n"
                  "[Default]\n"
                  "ShowDownloads=0\n"
                  "DownloadAfterParse=2\n"       // any non-zero is true
                  "ShowToolbar=yes\n"            // no number: default
                  "MainLeft=0x20\n"
                  "MainTop=99999999999\n"        // out of range: default
                  "PerGetBytes=abc\n"
                  "ResponseTimeOut=-1\n"
                  "FontName=\"Noto Sans\"\n"
                  "OutputPath=   D:\\Out   \n"
                  "[\n"                          // malformed header
                  "=no key\n"
                  "[Default]\n"
                  "FontSize=12\n"
                  "ShowDownloads=1\n");          // later duplicate loses
    TyaSysSettings s;
    s.Read();
    // The key stands in both [Default] blocks, first as 0 and later as 1, and the first one
    // counts.
    EXPECT_FALSE(s.ShowDownloads);
    EXPECT_TRUE(s.DownloadAfterParse);
    EXPECT_TRUE(s.ShowToolbar);
    // Hexadecimal is accepted: 0x20 is 2 * 16 = 32.
    EXPECT_EQ(s.MainLeft, 32);
    // 99999999999 is above 2147483647, the largest 32-bit int, so the default -1 stays; the value
    // is neither cut nor wrapped.
    EXPECT_EQ(s.MainTop, -1);
    EXPECT_EQ(s.PerGetBytes, 102400);
    // A negative number is still a valid number and must not be taken for unreadable text.
    EXPECT_EQ(s.ResponseTimeOut, -1);
    EXPECT_EQ(s.FontName, QString("Noto Sans"));
    EXPECT_EQ(s.OutputPath, QString("D:\\Out"));
    // FontSize stands only in the second [Default] block, so a repeated section adds its keys to
    // the first one.
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_EQ(s.UserAgent, QString("Mozilla/5.0 (Windows NT 6.2; WOW64)"));
    EXPECT_TRUE(s.RecentFiles.isEmpty()); // no [RecentFiles]: empty Reopen menu
}

TEST(TyaSysSettings, ReadsFilesInOtherEncodings)
{
    // The same path in three byte forms. In the legacy case E9 is followed by a plain dot, which
    // is not valid UTF-8, so the reader has to fall back to a single-byte code page. The UTF-16
    // mark is put in by hand because QStringEncoder writes none by default.
    struct Case { const char *name; QByteArray bytes; } cases[] = {
        {"UTF-16LE with BOM",
         QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE)
                                      .encode(QString::fromUtf8("[Default]\r\nLastFile=C:\\Jobs\\Café.trw\r\n"))},
        {"legacy code page", QByteArray("[Default]\r\nLastFile=C:\\Jobs\\Caf\xE9.trw\r\n")},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF[Default]\nLastFile=C:\\Jobs\\Caf\xC3\xA9.trw\n")},
    };
    for (const Case &c : cases) {
        AppDirScope app;
        app.dir.write("settings.ini", c.bytes);
        TyaSysSettings s;
        s.Read();
        EXPECT_EQ(s.LastFile, QString::fromUtf8("C:\\Jobs\\Café.trw")) << c.name;
    }
}

TEST(TyaSysSettings, WritesEveryKeyInOrderAndKeepsForeignKeys)
{
    AppDirScope app;
    app.dir.write("settings.ini",
                  "; written by hand\n"
                  "[Default]\n"
                  "CodePage=windows-1252\n"
                  "FontSize=30\n"
                  "[Editor]\n"
                  "WordWrap=1\n");
    TyaSysSettings s;
    s.FontSize = 11;
    // Above 4294967295, so the value survives only if it stays 64 bits wide through both writing
    // and reading.
    s.PerGetBytes = 5000000000LL;
    s.UserAgent = "Agent/1";
    s.LastFile = "/home/u/a\nUseProxyList=1"; // a line break must not add keys
    ASSERT_TRUE(s.Write());

    const auto ini = TyaIniFile::open(TyaSysSettings::GetIniFileName());
    // Keys already in the file keep their place, and the missing ones follow in the fixed order
    // below. FontSize therefore comes second, with its 30 replaced by 11.
    const QStringList expectedOrder = {
        "CodePage", "FontSize", // already there, kept in place
        "ShowDownloads", "ShowCategories", "ParseAndDownload", "DownloadAfterParse", "ShowStartURLs",
        "ShowToolbar", "LeftAreaWidth", "RightTopAreaHeight", "MainLeft", "MainTop", "MainWidth",
        "MainHeight", "LastFile", "RuleFile", "OutputPath", "ItemDisplayMode", "Language",
        "SaveWindowState", "DisplayMode", "FontName", "AutoStart", "FixedOutputPath", "DisplayNo",
        "DisplayFileName", "DisplaySaveTo", "DisplayFileSize", "DisplayDownloadTime", "DisplayFileTime",
        "DisplayProgress", "RepaintInterval", "DisplayDownloadSpeed", "MaxState", "CheckUnique",
        "UseProxyList", "AutoSaveFile", "CheckUpdate", "UserAgent", "PerGetBytes", "ResponseTimeOut",
        "AutoRetryCount", "UTF8Encoding", "URLCaptureShortCut", "URLCaptureDelay", "AddressBarName",
        "RestoreMainHotKeyStr", "SpeedLimit", "ItemSpeedLimit", "PerHostConnections", "AutoSaveInterval"};
    EXPECT_EQ(ini->keyNames(u"Default"), expectedOrder);
    EXPECT_EQ(ini->readString(u"Editor", u"WordWrap"), QString("1"));
    EXPECT_TRUE(settingsText(app).startsWith("; written by hand\n"));
    EXPECT_EQ(ini->readString(u"Default", u"ShowDownloads"), QString("1"));
    EXPECT_EQ(ini->readString(u"Default", u"PerGetBytes"), QString("5000000000"));
    // An empty recent list must not leave an empty section behind.
    EXPECT_FALSE(ini->sectionExists(u"RecentFiles"));

    TyaSysSettings back;
    back.Read();
    EXPECT_EQ(back.FontSize, 11);
    EXPECT_EQ(back.PerGetBytes, 5000000000LL);
    EXPECT_EQ(back.UserAgent, QString("Agent/1"));
    // LastFile is written before UseProxyList and the first duplicate counts, so a line break let
    // through from LastFile would switch this on.
    EXPECT_FALSE(back.UseProxyList);
}

TEST(TyaSysSettings, WriteAgainStoresOnlyWhatChanged)
{
    AppDirScope app;
    TyaSysSettings s;
    s.RecentFiles = {"/p/a.trw"};
    ASSERT_TRUE(s.Write());
    // Saving by putting a new file in place of the old one gives a new inode number, so an equal
    // number means the file was not replaced.
    const auto inode = [] {
        struct stat st {};
        ::stat(QFile::encodeName(TyaSysSettings::GetIniFileName()).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(inode(), before); // nothing changed: the file was not replaced

    s.FontSize = 14;
    s.RecentFiles = {"/p/b.trw"};
    ASSERT_TRUE(s.Write());
    TyaSysSettings back;
    back.Read();
    EXPECT_EQ(back.FontSize, 14);
    EXPECT_EQ(back.RecentFiles, QStringList({"/p/b.trw"}));
}

TEST(TyaSysSettings, WriteReportsAFolderThatCannotBeWritten)
{
    TempDir dir;
    // Nothing creates this folder, so the settings file has no place to go.
    ySetAppDir(dir.path() + "missing/folder");
    TyaSysSettings s;
    EXPECT_FALSE(s.Write());
    // The app folder outlives this test; left as it is, later tests would inherit the missing
    // path.
    ySetAppDir(QString());
}

TEST(TyaSysSettings, AddRecentFileMovesAndCapsTheList)
{
    TyaSysSettings s;
    s.RecentFiles = {"/p/a.trw", "/p/b.trw", "/p/C.trw", "/p/d.trw"};
    // The blanks are trimmed and the match ignores letter case, so /p/C.trw moves to the front in
    // its new spelling instead of being listed twice.
    s.AddRecentFile("  /P/c.TRW ");
    EXPECT_EQ(s.RecentFiles, QStringList({"/P/c.TRW", "/p/a.trw", "/p/b.trw", "/p/d.trw"}));

    s.RecentFiles.clear();
    // The list holds nine: adding the tenth file pushes out /p/1.trw, leaving 10 down to 2.
    for (int i = 1; i <= 10; ++i)
        s.AddRecentFile(QString("/p/%1.trw").arg(i));
    ASSERT_EQ(s.RecentFiles.size(), 9);
    EXPECT_EQ(s.RecentFiles.first(), QString("/p/10.trw"));
    EXPECT_EQ(s.RecentFiles.last(), QString("/p/2.trw")); // the oldest went
}

TEST(TyaSysSettings, TenthRecentKeyIsReadAndLeftInTheFile)
{
    AppDirScope app;
    QByteArray text = "[RecentFiles]\n";
    // File0 to File8 make nine entries and Extra the tenth. Read takes it although its name does
    // not follow the pattern, and does not apply the cap of nine.
    for (int i = 0; i < 9; ++i)
        text += QString("File%1=/old/%1.trw\n").arg(i).toUtf8();
    text += "Extra=/old/extra.trw\n";
    app.dir.write("settings.ini", text);

    TyaSysSettings s;
    s.Read();
    ASSERT_EQ(s.RecentFiles.size(), 10);
    EXPECT_EQ(s.RecentFiles[9], QString("/old/extra.trw"));

    // The new file takes index 0 and moves the others down by one, so /old/7.trw goes from File7
    // to File8. Extra keeps its old value because Write does not touch that key.
    s.AddRecentFile("/new.trw"); // eleven -> ten
    ASSERT_TRUE(s.Write());
    const auto ini = TyaIniFile::open(TyaSysSettings::GetIniFileName());
    EXPECT_EQ(ini->readString(u"RecentFiles", u"File0"), QString("/new.trw"));
    EXPECT_EQ(ini->readString(u"RecentFiles", u"File8"), QString("/old/7.trw"));
    EXPECT_EQ(ini->readString(u"RecentFiles", u"Extra"), QString("/old/extra.trw"));
}

TEST(TyaSysSettings, ChangeCallsTheListenerWhenThereIsOne)
{
    TyaSysSettings s;
    s.Change(); // no listener: nothing happens
    int calls = 0;
    // The lambda captures nothing, so the counter reaches it through the context pointer and has
    // to live as long as Change can be called.
    s.SetOnChange([](TyaSysSettings &sender, void *context) {
        EXPECT_EQ(sender.FontSize, 9);
        ++*static_cast<int *>(context);
    }, &calls);
    s.Change();
    EXPECT_EQ(calls, 1);
}

TEST(TyaSysSettings, AddressBarNameFallsBackToTheLanguageText)
{
    TyaSysSettings s;
    // Clears the texts first, so the built-in word is what remains. The order of choice is the
    // user's own name, then the language line, then "Address".
    ySetLanguageLines({});
    EXPECT_EQ(s.GetAddressBarName(), QString("Address"));
    ySetLanguageLines({"rsAddressName=Adresse"});
    EXPECT_EQ(s.GetAddressBarName(), QString("Adresse"));
    s.AddressBarName = "Location";
    EXPECT_EQ(s.GetAddressBarName(), QString("Location"));
    ySetLanguageLines({});
}

namespace {

// Points XDG_CONFIG_HOME at a test folder while it lives. The member initialisers run before the
// constructor body, so they still see the old value; hadValue tells an unset variable from an
// empty one.
struct ConfigHomeScope {
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    bool hadValue = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    explicit ConfigHomeScope(const QString &dir) { qputenv("XDG_CONFIG_HOME", dir.toUtf8()); }
    ~ConfigHomeScope()
    {
        if (hadValue)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
};

} // namespace

TEST(TyaSysSettings, AutoStartFollowsTheSessionEntry)
{
    TempDir config;
    // Declared after the temporary folder, so the variable is restored before that folder goes
    // away.
    ConfigHomeScope scope(config.path() + "cfg");
    const QString entry = config.path() + "cfg/autostart/trawlex.desktop";
    EXPECT_EQ(yAutoStartFile(), entry);

    TyaSysSettings s;
    // Nothing here has created cfg/autostart, so switching on has to make the folders as well as
    // the entry.
    EXPECT_TRUE(s.SetAutoStart(true));
    EXPECT_TRUE(s.AutoStart());
    EXPECT_TRUE(TyaSysSettings::AutoStartEntryExists());
    const QString text = QString::fromUtf8(config.read("cfg/autostart/trawlex.desktop"));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=" + yAutoStartExecLine(yAppExeFile()) + "\n")) << text.toStdString();

    // Equal to the entry's state: nothing happens, not even to the field.
    config.write("cfg/autostart/trawlex.desktop", "hand-edited");
    s.SetAutoStart(true);
    EXPECT_EQ(config.read("cfg/autostart/trawlex.desktop"), QByteArray("hand-edited"));

    // The entry goes even though its text was edited by hand; its existence is what counts, not
    // its content.
    EXPECT_TRUE(s.SetAutoStart(false));
    EXPECT_FALSE(s.AutoStart());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(s.SetAutoStart(false)); // already absent
}

TEST(TyaSysSettings, AutoStartReportsAnEntryThatCannotBeWritten)
{
    TempDir config;
    // A plain file in the folder's place makes creation fail even for root, which file permissions
    // would not.
    config.write("cfg", "a file where the folder should be");
    ConfigHomeScope scope(config.path() + "cfg");
    TyaSysSettings s;
    EXPECT_FALSE(s.SetAutoStart(true));
    EXPECT_FALSE(TyaSysSettings::AutoStartEntryExists());
}

TEST(yAutoStart, ExecLineQuotesThePathForTheDesktopEntry)
{
    // Two layers of escaping apply: quoting puts a backslash before $, backtick, quote and
    // backslash, then the desktop file's string rules double each backslash. One backslash in the
    // path thus becomes two and then four. A percent sign is doubled because it starts a field
    // code, and a line break cannot be stored, so the result is empty.
    struct Case { QString path, exec; } cases[] = {
        {"/opt/trawlex/trawlex", R"("/opt/trawlex/trawlex" /auto)"},
        {"/home/a b/trawlex", R"("/home/a b/trawlex" /auto)"},
        {"/x/$HOME`id`/t", R"("/x/\\$HOME\\`id\\`/t" /auto)"},
        {"/x/q\"uote/t", R"("/x/q\\"uote/t" /auto)"},
        {"/x/back\\slash/t", R"("/x/back\\\\slash/t" /auto)"},
        {"/x/100%/t", R"("/x/100%%/t" /auto)"},
        {"/x/new\nline", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yAutoStartExecLine(c.path), c.exec) << c.path.toStdString();
}
