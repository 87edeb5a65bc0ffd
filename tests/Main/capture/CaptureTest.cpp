/*
 * Checks the hot key texts and the address capture, from plain string handling up to a real
 * pointer on a real X display. The first three tests need no display. The last two drive the main
 * window with xdotool against the private display and skip elsewhere. Key presses and window
 * changes reach the program through other processes, so their effects are waited for, not checked
 * at once.
 */
#include "Main/capture/TfrmObjectDraw.h"
#include "Main/capture/TyaHotKeyManager.h"
#include "Main/capture/TyaKeyGrabber.h"
#include "Main/capture/TyaObjectDrawHelper.h"
#include "Main/capture/yHotKeyText.h"
#include "Main/capture/yReadObjectAtCursor.h"
#include "Main/forms/TyaCaptureControl.h"
#include "Main/forms/TyaMainActions.h"

#include "CaptureDisplay.h"
#include "tests/Main/forms/MainWindowFixture.h"

#include <QAction>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using maintest::MainWindowFixture;
using maintest::waitFor;

namespace {

// GTEST_SKIP returns from the function it stands in, so this must be a macro used directly in the
// test body; in a helper function the test would run on.
#define SKIP_WITHOUT_DISPLAY()                                                                   \
    if (QGuiApplication::platformName() != QLatin1String("xcb"))                                 \
    GTEST_SKIP() << "needs an X display: " << captest::NoDisplayReason().toStdString()

// Waits for xdotool to end and reports whether it succeeded. The X event it caused may still be on
// its way to the program then.
bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args) == 0;
}

}  // namespace

TEST(HotKeys, TextsAreBuiltAndTakenApart)
{
    struct Build {
        bool ctrl, shift, alt, win;
        const char *key;
        const char *text;
    };
    // The modifiers always come out in the order Ctrl, Shift, Alt, Win. A blank key adds nothing,
    // not even a plus sign, so Ctrl with "  " gives "Ctrl".
    for (const Build &b : std::initializer_list<Build>{
             {true, false, true, false, "F9", "Ctrl+Alt+F9"},
             {false, false, false, false, "M", "M"},
             {true, true, true, true, "A", "Ctrl+Shift+Alt+Win+A"},
             {true, false, false, false, "  ", "Ctrl"},
         })
        EXPECT_EQ(GetHotKeyStr(b.ctrl, b.shift, b.alt, b.win, QString::fromLatin1(b.key)), QString::fromLatin1(b.text));

    struct Split {
        const char *text;
        bool ctrl, shift, alt, win;
        const char *key;
    };
    // Modifiers are recognised in any letter case and with spaces around them. When several parts
    // are no modifiers the last one is the key, so "A+B" gives "B".
    for (const Split &s : std::initializer_list<Split>{
             {"ctrl+ M", true, false, false, false, "M"},
             {"SHIFT+win+F12", false, true, false, true, "F12"},
             {"A+B", false, false, false, false, "B"},
             {"", false, false, false, false, ""},
         }) {
        const TyaHotKeyParts parts = SeparateKeyStr(QString::fromLatin1(s.text));
        EXPECT_EQ(std::tuple(parts.Ctrl, parts.Shift, parts.Alt, parts.Win, parts.Key),
                  std::tuple(s.ctrl, s.shift, s.alt, s.win, QString::fromLatin1(s.key)))
            << s.text;
    }

    QStringList keys;
    GetValidKeys(keys);
    // 26 letters, 10 digits and 12 function keys, in this order, so the digits begin at index 26.
    ASSERT_EQ(keys.size(), 26 + 10 + 12);
    EXPECT_EQ(keys.first(), QStringLiteral("A"));
    EXPECT_EQ(keys.at(26), QStringLiteral("0"));
    EXPECT_EQ(keys.last(), QStringLiteral("F12"));
    // Every offered key can be registered.
    for (const QString &key : keys)
        EXPECT_NE(TyaKeyGrabber::TextToHotKey(QStringLiteral("Ctrl+") + key), 0u) << key.toStdString();
    // Zero means that the text names no key that can be registered. Enter is not among the keys
    // offered.
    EXPECT_EQ(TyaKeyGrabber::TextToHotKey(QStringLiteral("Ctrl+Enter")), 0u);
}

TEST(HotKeys, ManagerKeepsItemsAndIgnoresAnUnchangedText)
{
    TyaHotKeyManager manager;
    // A blank text is refused with -1 and takes no place, so the next key still gets index 0.
    EXPECT_EQ(manager.AddGlobalHotKey(QStringLiteral("  "), [] {}), -1);
    const int index = manager.AddGlobalHotKey(QStringLiteral("Ctrl+M"), [] {});
    ASSERT_EQ(index, 0);
    EXPECT_EQ(manager.GetItem(index)->FHotKeyStr, QStringLiteral("Ctrl+M"));
    // False means that nothing changed: the texts differ only in letter case. An index without an
    // item gives false as well.
    EXPECT_FALSE(manager.ChangeGlobalHotKey(index, QStringLiteral("CTRL+M")));
    EXPECT_FALSE(manager.ChangeGlobalHotKey(5, QStringLiteral("Ctrl+K")));
    EXPECT_TRUE(manager.ChangeGlobalHotKey(index, QStringLiteral("Ctrl+K")));
    EXPECT_EQ(manager.GetItem(index)->FHotKeyStr, QStringLiteral("Ctrl+K"));
    EXPECT_FALSE(manager.DeleteGlobalHotKey(3));
    manager.DeleteAllGlobalHotKeys();
    EXPECT_EQ(manager.Count(), 0);
}

TEST(Capture, DelayHasAFloorAndTitlesAreCutAtTheDash)
{
    TyaObjectDrawHelper helper;
    helper.SetDelay(20);
    EXPECT_EQ(helper.Delay(), 100);
    helper.SetDelay(2500);
    EXPECT_EQ(helper.Delay(), 2500);
    EXPECT_EQ(yTitleBeforeDash(QStringLiteral("Demo Shop - Browser")), QStringLiteral("Demo Shop"));
    // Only a dash with spaces around it cuts the title, so a hyphenated name stays whole.
    EXPECT_EQ(yTitleBeforeDash(QStringLiteral("A-B")), QStringLiteral("A-B"));
}

TEST(Capture, TheAddressUnderThePointerJoinsTheStartUrls)
{
    SKIP_WITHOUT_DISPLAY();
    const QString url = QStringLiteral("http://127.0.0.1/shop/index.html");
    QProcess target;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes Qt in the child process offer its widgets to accessibility clients even when no screen
    // reader is announced; the address is read that way.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    target.setProcessEnvironment(env);
    target.start(QStringLiteral(CAPTURE_TARGET_PATH), {url, QStringLiteral("Demo Shop")});
    ASSERT_TRUE(target.waitForReadyRead(15000)) << "the stand-in browser did not show";
    const QList<QByteArray> place = target.readLine().trimmed().split(' ');
    ASSERT_EQ(place.size(), 4);
    // The target prints x, y, width and height. For example "70 80 600 24" gives the centre (370,
    // 92).
    const QPoint centre(place[0].toInt() + place[2].toInt() / 2, place[1].toInt() + place[3].toInt() / 2);

    // The stand-in registers on the accessibility bus in its own time.
    TyaObjectAtCursor object;
    // Each try reads afresh, and the wait ends only when the value is the address itself, since an
    // early read may find the window without its line edit.
    EXPECT_TRUE(waitFor([&] { return yReadObjectAtPoint(object, centre, QString()) && object.Value == url; }, 20000))
        << object.Value.toStdString();
    EXPECT_EQ(object.Name, QStringLiteral("Demo Shop"));   // the address bar's name gives way to the title
    EXPECT_TRUE(object.Location.contains(centre));
    // Nothing is read again while the pointer rests.
    QPoint last = centre;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())}));
    // The pointer must have arrived first, or the next check would see a move from an older place.
    waitFor([&] { return QCursor::pos() == centre; }, 3000);
    EXPECT_FALSE(yReadObjectAtCursor(object, last, QString()));

    MainWindowFixture f;
    TfrmMain &w = f.open();
    TyaObjectDrawHelper *helper = yGetObjectDrawHelper();
    // The shortest delay allowed, to keep the test quick.
    helper->SetDelay(100);
    w.Actions().UrlCapture->trigger();
    EXPECT_TRUE(helper->Enabled());
    // The main window hides itself during the capture, so it cannot cover the address being looked
    // for.
    EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }, 3000));
    ASSERT_TRUE(waitFor([&] { return helper->OverlayShowing(); }, 10000)) << "no highlight over the address";
    EXPECT_EQ(helper->ObjectValue(), url);
    EXPECT_TRUE(helper->ObjectDrawForm()->geometry().contains(centre));

    // A click on the highlight accepts: the window is back with the URL.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return w.isVisible(); }, 5000));
    EXPECT_FALSE(helper->Enabled());
    EXPECT_FALSE(helper->OverlayShowing());
    EXPECT_EQ(f.lines(w.StartUrlsEdit()).value(0), url);

    // Escape on the highlight cancels: nothing more joins.
    w.Actions().UrlCapture->trigger();
    // Three pixels aside, the pointer is no longer at the point read last but still over the
    // address, so the highlight comes up again.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(centre.x() + 3), QString::number(centre.y())}));
    ASSERT_TRUE(waitFor([&] { return helper->OverlayShowing(); }, 10000));
    QTest::keyClick(helper->ObjectDrawForm(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return w.isVisible(); }, 5000));
    // Still the one line from the accepted capture.
    EXPECT_EQ(f.lines(w.StartUrlsEdit()).size(), 1);
    target.kill();
    target.waitForFinished(3000);
}

TEST(Capture, TheHotKeyHidesAndShowsTheWindowWithNumLockOn)
{
    SKIP_WITHOUT_DISPLAY();
    MainWindowFixture f;
    TfrmMain &w = f.open();
    // An empty note means that the key was registered. Without that the key presses below could do
    // nothing.
    EXPECT_TRUE(w.Capture().HotKeyNote().isEmpty()) << w.Capture().HotKeyNote().toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+m")}));
    EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }, 5000));
    // Num Lock on: the key still works.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    // X counts Num Lock as a modifier, so a grab for Ctrl+M alone does not match this press. The
    // window returns only if the key is also grabbed together with Num Lock.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+m")}));
    EXPECT_TRUE(waitFor([&] { return w.isVisible(); }, 5000));
    // Num Lock is a toggle of the whole display, so it is switched back.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    // The window's going releases the key.
    f.window.reset();
    EXPECT_EQ(yGetHotKeyManager()->Count(), 0);
}
