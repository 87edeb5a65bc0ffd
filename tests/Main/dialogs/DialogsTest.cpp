// The main program's dialogs on their own: what they show, what OK stores,
// what Cancel leaves alone.
#include "Main/app/TyaFileController.h"
#include "Main/dialogs/TfrmAddUrls.h"
#include "Main/dialogs/TfrmItemProperties.h"
#include "Main/dialogs/TfrmOptions.h"
#include "Main/dialogs/TfrmProjectProperties.h"
#include "Main/dialogs/TfrmProxyList.h"
#include "Main/dialogs/TfrmSchedule.h"
#include "Main/dialogs/TfrmSiteItem.h"
#include "Main/dialogs/TfrmSiteManger.h"
#include "Main/dialogs/TfrmUpdateNotice.h"
#include "core/download/TyaDownloadItem.h"
#include "core/download/TyaSiteManager.h"
#include "core/net/TyaProxyManager.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"

#include "TestAppDir.h"
#include "gui/ModalAnswer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeView>

#include <cmath>

#include <gtest/gtest.h>

using namespace guitest;

namespace {

// Settings read from a fresh file.
void freshSettings(const TestAppDir &app, const QString &text)
{
    // The file must be written before Read. Assigning a new object into the shared one resets
    // whatever the text does not name, so no value from an earlier test stays behind, and pointers
    // to the shared settings remain valid.
    app.writeSettings(text);
    *yGetSysSettings() = TyaSysSettings();
    yGetSysSettings()->Read();
}

// Distance in either direction, as the dialog may have taken its time before or after the moment
// compared with.
int secondsApart(const QTime &a, const QTime &b)
{
    return std::abs(a.secsTo(b));
}

} // namespace

// The dialog shows sizes in units of 1024 bytes and stores them in bytes. Apply must write both
// the shared settings and settings.ini, and report the change once however many fields differ.
TEST(Dialogs, OptionsShowKilobytesAndStoreBytesAndTheHotKey)
{
    TestAppDir app;
    freshSettings(app, QStringLiteral("[Default]\nPerGetBytes=102500\nRestoreMainHotKeyStr=Ctrl+Shift+F9\nSpeedLimit=2097152\n"));
    int changes = 0;
    // The callback gets the address of the counter as its user data, so the counter must outlive
    // the registration.
    yGetSysSettings()->SetOnChange([](TyaSysSettings &, void *count) { ++*static_cast<int *>(count); }, &changes);

    TfrmOptions dialog;
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    // 102500 / 1024 is about 100.1, shown as 100. The speed limit below divides evenly: 2097152 /
    // 1024 = 2048.
    EXPECT_EQ(dialog.PerGetBytesBox()->value(), 100);   // whole KB, rounded down
    EXPECT_TRUE(dialog.HotKeyCtrlBox()->isChecked());
    EXPECT_TRUE(dialog.HotKeyShiftBox()->isChecked());
    EXPECT_EQ(dialog.HotKeyBox()->currentText(), QStringLiteral("F9"));
    EXPECT_EQ(dialog.SpeedLimitBox()->value(), 2048);
    EXPECT_EQ(dialog.ItemSpeedLimitBox()->value(), 0);

    dialog.PerGetBytesBox()->setValue(150);
    dialog.SpeedLimitBox()->setValue(0);
    dialog.ItemSpeedLimitBox()->setValue(500);
    dialog.PerHostConnectionsBox()->setValue(4);
    dialog.HotKeyShiftBox()->setChecked(false);
    dialog.HotKeyAltBox()->setChecked(true);
    dialog.Apply();
    // 150 * 1024 = 153600. Likewise the item limit of 500 becomes 512000, while the connections
    // per host are a plain count and stay 4.
    EXPECT_EQ(yGetSysSettings()->PerGetBytes, 153600);
    EXPECT_EQ(std::tuple(yGetSysSettings()->SpeedLimit, yGetSysSettings()->ItemSpeedLimit, yGetSysSettings()->PerHostConnections),
              std::tuple(qint64(0), qint64(512000), 4));
    EXPECT_EQ(yGetSysSettings()->RestoreMainHotKeyStr, QStringLiteral("Ctrl+Alt+F9"));
    // Six fields were edited, but listeners hear of it once.
    EXPECT_EQ(changes, 1);
    // Opens the file anew, so the check sees what was written and not what is in memory.
    const auto ini = TyaIniFile::open(app.path() + QStringLiteral("settings.ini"));
    EXPECT_EQ(ini->readString(u"Default", u"PerGetBytes"), QStringLiteral("153600"));

    // Default puts back "Ctrl+M"; Cancel stores nothing.
    dialog.findChild<QPushButton *>(QStringLiteral("btnHotKeyDefault"))->click();
    EXPECT_EQ(dialog.HotKeyBox()->currentText(), QStringLiteral("M"));
    EXPECT_FALSE(dialog.HotKeyAltBox()->isChecked());
    dialog.reject();
    EXPECT_EQ(yGetSysSettings()->RestoreMainHotKeyStr, QStringLiteral("Ctrl+Alt+F9"));
    // The settings object outlives this test and the counter does not, so the callback has to be
    // removed before the function ends.
    yGetSysSettings()->SetOnChange(nullptr, nullptr);
}

TEST(Dialogs, ScheduleEnablesDateAndTimeByType)
{
    TyaScheduleItem item;
    item.FRemindType = yrtOnce;
    // Dates are stored as whole day numbers and times as fractions of a day. 46027, expected near
    // the end, is 27 days after 46000: from 9 December to 5 January.
    item.FRemindDate = 46000;                 // 9 December 2025
    item.FRemindTime = 10.0 / 24.0;          // 10:00
    item.FScheduleIndex = 2;
    // The order must follow the values of TyaRemindType, because the test uses the type as the
    // index into the combo box.
    const QStringList types = {"Never", "Once", "Hourly", "Daily", "Weekly", "Monthly", "Yearly", "Cycle"};
    TfrmSchedule dialog(item, types);
    EXPECT_EQ(dialog.DateEdit()->date(), QDate(2025, 12, 9));
    EXPECT_EQ(dialog.TimeEdit()->time(), QTime(10, 0));
    EXPECT_TRUE(dialog.Actions()->button(2)->isChecked());

    // Hourly and cycle take the time of now; the others keep a non-zero time.
    struct Case {
        TyaRemindType type;
        bool date;
        bool time;
        bool timeIsNow;
    };
    // Each row has another type than the row before, and the first differs from the starting type
    // yrtOnce. A combo box signals no change when its index stays the same, so a repeated type
    // would test nothing.
    const Case cases[] = {
        {yrtHourly, false, true, true}, {yrtOnce, true, true, false},  {yrtDaily, false, true, false},
        {yrtWeekly, true, true, false}, {yrtNever, false, false, false}, {yrtCycle, false, true, true},
    };
    for (const Case &c : cases) {
        // Puts a known time back before each change of type; otherwise the time of now left by an
        // hourly row could not be told from one set by the next.
        dialog.TimeEdit()->setTime(QTime(6, 0));
        dialog.TypeBox()->setCurrentIndex(c.type);
        EXPECT_EQ(dialog.DateEdit()->isEnabled(), c.date) << c.type;
        EXPECT_EQ(dialog.TimeEdit()->isEnabled(), c.time) << c.type;
        if (c.timeIsNow) {
            // A few seconds are allowed, since the clock moves on between the dialog's reading and
            // this one.
            EXPECT_LE(secondsApart(dialog.TimeEdit()->time(), QTime::currentTime()), 5) << c.type;
        } else {
            EXPECT_EQ(dialog.TimeEdit()->time(), QTime(6, 0)) << c.type;
        }
    }

    // Weekly enables both the date and the time, so both edits below count on accept.
    dialog.TypeBox()->setCurrentIndex(yrtWeekly);
    dialog.DateEdit()->setDate(QDate(2026, 1, 5));
    dialog.TimeEdit()->setTime(QTime(6, 30));
    dialog.Actions()->button(0)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.Item().FRemindType, yrtWeekly);
    EXPECT_EQ(dialog.Item().FRemindDate, 46027.0);
    // 6:30 is 6.5 hours of 24, about 0.27. It is compared as a floating point value, not bit for
    // bit.
    EXPECT_DOUBLE_EQ(dialog.Item().FRemindTime, 6.5 / 24.0);
    EXPECT_EQ(dialog.Item().FScheduleIndex, 0);
}

TEST(Dialogs, ProjectPropertiesStoreOnOkOnly)
{
    TyaFileController project;
    {
        TfrmProjectProperties dialog(project);
        dialog.SaveToSamePathBox()->setChecked(true);
        dialog.DownloadThreadCountBox()->setValue(99999);   // above the range: 65536
        dialog.reject();
    }
    EXPECT_EQ(project.SaveType, 0);
    EXPECT_EQ(project.DownloadThreadCount, 20);
    TfrmProjectProperties dialog(project);
    dialog.SaveToSamePathBox()->setChecked(true);
    dialog.CheckFileTypeBox()->setChecked(true);
    dialog.DownloadThreadCountBox()->setValue(99999);
    dialog.OutputPathEdit()->setText(QStringLiteral("Job"));
    dialog.DatabaseEdit()->setText(QStringLiteral(" sqlite:job.db "));
    dialog.accept();
    EXPECT_EQ(project.Database, QStringLiteral("sqlite:job.db"));
    EXPECT_EQ(project.SaveType, 1);
    EXPECT_TRUE(project.CheckFileType);
    EXPECT_EQ(project.DownloadThreadCount, 65536);
    EXPECT_EQ(project.OutputPath, QStringLiteral("Job"));
}

// A password typed into the database URL goes to the logins file (the
// tests' file store), never into the project or the field again.
TEST(Dialogs, ProjectPropertiesKeepADatabasePasswordOutOfTheProject)
{
    TestAppDir app;
    TyaFileController project;
    const struct {
        const char *typed;
        const char *passwordField;
        const char *kept;
        const char *loginLine;
    } cases[] = {
        {"postgresql://harvest:pa%2Css\"w@db.example.com:5433/shop", "", "postgresql://harvest@db.example.com:5433/shop",
         "\"harvest@db.example.com:5433/shop\",\"pa,ss\"\"w\""},
        {"postgresql://harvest@db.example.com/shop?sslmode=require&password=other", "",
         "postgresql://harvest@db.example.com/shop?sslmode=require", "\"harvest@db.example.com:5432/shop\",\"other\""},
        // The masked field: typed unseen, kept the same way, never shown again.
        {"postgresql://harvest@db.example.com/archive", "typed unseen", "postgresql://harvest@db.example.com/archive",
         "\"harvest@db.example.com:5432/archive\",\"typed unseen\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmProjectProperties dialog(project);
        EXPECT_EQ(dialog.DatabasePasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog.DatabasePasswordEdit()->text().isEmpty());
        dialog.DatabaseEdit()->setText(QString::fromUtf8(c.typed));
        dialog.DatabasePasswordEdit()->setText(QString::fromUtf8(c.passwordField));
        dialog.accept();
        EXPECT_EQ(project.Database, QString::fromUtf8(c.kept));
        EXPECT_EQ(dialog.DatabaseEdit()->text(), QString::fromUtf8(c.kept));
        EXPECT_TRUE(dialog.DatabasePasswordEdit()->text().isEmpty());
        QFile logins(app.path() + QStringLiteral("DatabaseLogins.csv"));
        ASSERT_TRUE(logins.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(logins.readAll()).contains(QString::fromUtf8(c.loginLine)));
    }
    const QString file = app.path() + QStringLiteral("job.trwx");
    ASSERT_TRUE(project.SaveToFile(file, false));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("harvest@db.example.com"));
    EXPECT_FALSE(xml.contains("pa,ss") || xml.contains("other") || xml.contains("password") || xml.contains("unseen"));
}

// The dialog works on its own fields and writes to the item on accept only. The add button passes
// on a temporary item made from the fields as they stand, so a second download can be queued
// without changing the first.
TEST(Dialogs, ItemPropertiesWriteBackAndAddADownload)
{
    TyaDownloadItem item;
    item.SetUrl(QStringLiteral("http://h/a.zip"));
    item.FPassword = QStringLiteral("secret");
    TfrmItemProperties dialog(item);
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    QString added;
    // Copies the texts out during the call, so the test keeps no hold on the temporary item.
    dialog.OnAddDownload = [&added](const TyaDownloadItem &temporary) {
        added = temporary.Url() + QLatin1Char('|') + temporary.FSaveTo;
    };
    dialog.UrlEdit()->setText(QStringLiteral("http://h/b.zip"));
    dialog.SaveToEdit()->setText(QStringLiteral("sub"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnAddDownload"))->click();
    EXPECT_EQ(added, QStringLiteral("http://h/b.zip|sub"));
    EXPECT_EQ(item.Url(), QStringLiteral("http://h/a.zip"));   // not before OK
    dialog.accept();
    EXPECT_EQ(item.Url(), QStringLiteral("http://h/b.zip"));
    // The original address follows the edited one, so both fields name b.zip after OK.
    EXPECT_EQ(item.FOriUrl, QStringLiteral("http://h/b.zip"));
    EXPECT_EQ(item.FSaveTo, QStringLiteral("sub"));
    // The password was never edited, so it must come back from its masked field unchanged.
    EXPECT_EQ(item.FPassword, QStringLiteral("secret"));
}

TEST(Dialogs, SiteLoginAddsDeletesAndSavesOwnerOnly)
{
    TestAppDir app;
    TyaSiteManager sites;
    const QString file = app.path() + QStringLiteral("SiteList.csv");
    TfrmSiteManger dialog(sites, file);

    // Add opens a modal dialog and does not return until it is closed, so the answer has to be
    // arranged beforehand.
    answerDialog<TfrmSiteItem>([](TfrmSiteItem *item) {
        EXPECT_EQ(item->PasswordEdit()->echoMode(), QLineEdit::Password);
        item->UrlEdit()->setText(QStringLiteral("www.example.com"));
        // The comma would split the CSV field if it were not quoted; reading the file back below
        // checks that.
        item->UserNameEdit()->setText(QStringLiteral("ann, b"));
        item->PasswordEdit()->setText(QStringLiteral("pw"));
        // The box says enabled and the entry stores the opposite, Disabled.
        item->EnabledBox()->setChecked(false);
        item->accept();
    });
    dialog.Add();
    ASSERT_EQ(sites.Count(), 1);
    EXPECT_TRUE(sites.Item(0)->Disabled);
    // The file holds passwords, so neither the group nor others may read it. Masking with those
    // two bits must leave nothing.
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    TyaSiteManager reread;
    reread.LoadFromFile(file);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.Item(0)->UserName, QStringLiteral("ann, b"));

    // Delete asks; Cancel keeps the entry, OK removes it from the file too.
    dialog.View()->setCurrentIndex(dialog.View()->model()->index(0, 0));
    // Arranged before Delete for the same reason as above: the question box blocks until it is
    // answered. Each answer serves one question.
    answerBox(QMessageBox::Cancel);
    dialog.Delete();
    EXPECT_EQ(sites.Count(), 1);
    answerBox(QMessageBox::Ok);
    dialog.Delete();
    EXPECT_EQ(sites.Count(), 0);
    // The same object held one entry from the earlier load. A count of 0 shows that loading
    // replaces the list instead of adding to it.
    reread.LoadFromFile(file);
    EXPECT_EQ(reread.Count(), 0);
}

TEST(Dialogs, ProxyListWritesItsFileOwnerOnly)
{
    TestAppDir app;
    freshSettings(app, QStringLiteral("[Default]\nUseProxyList=0\n"));
    TfrmProxyList dialog;
    EXPECT_FALSE(dialog.UseProxyListBox()->isChecked());
    // The text has a bare line feed between its two lines and none at the end. The file must have
    // CR LF after each line, the last one included.
    dialog.Edit()->setPlainText(QStringLiteral("127.0.0.1:3128\nuser:pw@127.0.0.1:8080"));
    dialog.UseProxyListBox()->setChecked(true);
    dialog.accept();
    EXPECT_TRUE(yGetSysSettings()->UseProxyList);
    // The dialog is given no path; it writes to the proxy manager's default file, which lies in
    // the test's own folder here.
    QFile file(TyaProxyManager::DefaultFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("127.0.0.1:3128\r\nuser:pw@127.0.0.1:8080\r\n"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(Dialogs, UpdateNoticeShowsVersionsAndInformationLines)
{
    TfrmUpdateNotice notice(QStringLiteral("3.0"), QStringLiteral("3.1"), QStringLiteral("Fix A|Fix B"));
    // The bar in the information text separates lines, so "Fix A|Fix B" is shown as two.
    EXPECT_EQ(notice.InformationEdit()->toPlainText().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Fix A"), QStringLiteral("Fix B")}));
    EXPECT_TRUE(notice.StatusLabel()->text().contains(QStringLiteral("Current version: 3.0")));
    EXPECT_TRUE(notice.StatusLabel()->text().contains(QStringLiteral("Newest version: 3.1")));
    bool updated = false;
    // The button only calls this hook, so the test needs no real update.
    notice.OnUpdateNow = [&updated] { updated = true; };
    notice.findChild<QPushButton *>(QStringLiteral("btnUpdateNow"))->click();
    EXPECT_TRUE(updated);
}

TEST(Dialogs, AddUrlsLoadsALineFile)
{
    TestAppDir app;
    // The blank line in the middle must be dropped and the CR must not stay on the addresses. The
    // letter outside ASCII shows that the text is decoded properly.
    const QString file = app.dir().writeText(QStringLiteral("urls.txt"),
                                             QStringLiteral("http://h/a.zip\r\n\r\nhttp://h/\u00e4.zip\r\n"));
    TfrmAddUrls dialog;
    ASSERT_TRUE(dialog.LoadFile(file));
    EXPECT_EQ(dialog.Lines(), (QStringList{QStringLiteral("http://h/a.zip"), QStringLiteral("http://h/\u00e4.zip")}));
}

TEST(Dialogs, OptionsShowTrustAndProxyInEffectAndStoreTheCAFile)
{
    TestAppDir app;
    freshSettings(app, QStringLiteral("[Default]\nCAFile=ca.pem\n"));
    yGetProxyManager()->SetEnabled(false);
    TfrmOptions dialog;
    EXPECT_EQ(dialog.CAFileEdit()->text(), QStringLiteral("ca.pem"));
    // A relative file lies in the configuration folder.
    EXPECT_EQ(dialog.TrustLabel()->text(), app.path() + QStringLiteral("ca.pem"));
    EXPECT_TRUE(dialog.ProxyInEffectLabel()->text().startsWith(QStringLiteral("HTTP: "))) << dialog.ProxyInEffectLabel()->text().toStdString();

    dialog.CAFileEdit()->setText(QStringLiteral("/etc/company/ca.pem"));
    EXPECT_EQ(dialog.TrustLabel()->text(), QStringLiteral("/etc/company/ca.pem"));
    dialog.Apply();
    EXPECT_EQ(TyaIniFile::open(app.path() + QStringLiteral("settings.ini"))->readString(u"Default", u"CAFile"),
              QStringLiteral("/etc/company/ca.pem"));
    dialog.CAFileEdit()->clear();
    EXPECT_FALSE(dialog.TrustLabel()->text().isEmpty());
}

TEST(Dialogs, SiteItemSaysWhatTheEntryMatches)
{
    TyaSiteItem entry;
    entry.URL = QStringLiteral("127.0.0.1");
    TfrmSiteItem dialog(entry);
    EXPECT_TRUE(dialog.MatchesLabel()->text().contains(QStringLiteral("http://127.0.0.1:80"))) << dialog.MatchesLabel()->text().toStdString();
    dialog.UrlEdit()->setText(QStringLiteral("127.0.0.1:18080"));
    EXPECT_TRUE(dialog.MatchesLabel()->text().contains(QStringLiteral("http://127.0.0.1:18080"))) << dialog.MatchesLabel()->text().toStdString();
    dialog.UrlEdit()->setText(QStringLiteral("example.org/files"));
    EXPECT_TRUE(dialog.MatchesLabel()->text().startsWith(QStringLiteral("Matches no download")));
}
