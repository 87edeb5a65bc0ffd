// Value operations of a rule item: GetText, DefaultValue, GetTextProc
// (built in and plug-in), CheckValue/CheckTextProc, Unique and the
// ValueList.ini counters.

#include "core/parse/TyaRuleMaster.h"
#include "core/text/yPluginProc.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"
#include "TestAppDir.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Checks what the keys of a rule item do to a value by calling the methods of TyaRuleMaster
// directly. Most tests write a rule file, let parsePage build a parser on it and use that parser's
// rule master; the page <p>x</p> plays no part in the expected values. runValueCases does this for
// tables of ValueCase entries, one section per entry. The check methods answer twice, with a
// verdict and with a handled flag, and the counter tests also read ValueList.ini back from disk.
struct ValueCase {
    const char *keys;   // lines of the item's section
    const char *input;
    const char *expected;
};

// Runs every case as its own section "C<n>" of one rule file.
void runValueCases(const std::vector<ValueCase> &cases, bool textProc)
{
    // Declared before the parser, so it is destroyed after it and the rule file outlives its
    // reader.
    TempDir dir;
    QString rule;
    // The index goes in first and the keys last, so a percent sign in the keys, as in
    // %ParentTitle%, is not searched for place markers by a later arg(). The keys may hold several
    // lines: "GetText=copy,10\nDefaultValue=none" becomes two keys of one section.
    for (size_t i = 0; i < cases.size(); ++i)
        rule += QStringLiteral("[C%1]\n%2\n").arg(i).arg(QString::fromUtf8(cases[i].keys));
    auto parser = parsePage(dir.writeText(QStringLiteral("Step.ini"), rule), QStringLiteral("<p>x</p>"));
    TyaRuleMaster &rm = *parser->RuleMaster();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString name = QStringLiteral("C%1").arg(i);
        const QString input = QString::fromUtf8(cases[i].input);
        // The two methods read different keys: GetTextProc here, GetText with its DefaultValue
        // there. A table therefore holds cases of one kind only.
        const QString got = textProc ? rm.HandleGetTextProcValue(input, name) : rm.HandleGetTextValue(input, name);
        EXPECT_EQ(got, QString::fromUtf8(cases[i].expected)) << cases[i].keys << " on " << cases[i].input;
    }
}

} // namespace

TEST(ValueOps, GetTextOperations)
{
    // The numbers after an operation decide its details. copy counts from 1: copy,2,3 on "abcdef"
    // gives "bcd", and a start of 0 acts like 1. replace changes the first match unless 1 follows:
    // "aaa" becomes "baa" or "bbb"; a second 1 takes the quotes off, so \" \" means one blank. Add
    // puts its two texts around the value with 1, both before it with 2 and both after it without
    // a number. A copy past the end gives an empty text, which DefaultValue then replaces.
    runValueCases({
        {"GetText=P1", "  a  ", "a"},
        {"GetText=p2", "'x\"y'", "\"x\"\"y\""},
        {"GetText=P3", "\"a\"", "a"},
        {"GetText=P4", "h:/a", ""},
        {"GetText=P4", "http://h/a.jpg?x=1", ".jpg?x=1"},
        {"GetText=P5", "http://h/d/f.zip", "f.zip"},
        {"GetText=P6", "C:\\dir\\f.txt", "f.txt"},
        {"GetText=P6", "a/b.txt", "a/b.txt"},
        {"GetText=P7", "x/y.tar.gz", ".gz"},
        {"GetText=P7", "a.b\\c", ""},
        {"GetText=P8", "www.h.test/x", "http://www.h.test"},
        {"GetText=P9", "same", "same"},
        {"GetText=page2", "same", "same"},
        {"GetText=copy,2,3", "abcdef", "bcd"},
        {"GetText=copy,4", "abcdef", "def"},
        {"GetText=copy,0,2", "abcdef", "ab"},
        {"GetText=copy,x,y", "abcdef", "abcdef"},
        {"GetText=replace,a,b", "aaa", "baa"},
        {"GetText=replace,a,b,1", "aaa", "bbb"},
        {"GetText=replace,a,\" \",1,1", "aaa", "   "},
        {"GetText=replace,A,b,1", "aaa", "aaa"},
        {"GetText=Add,<,>,1", "x", "<x>"},
        {"GetText=Add,<,>,2", "x", "<>x"},
        {"GetText=Add,<,>", "x", "x<>"},
        {"GetText=Add,%ParentTitle%,!", "x", "xSource!"},
        {"GetText=ExtractUrl", "go('http://h/p') now", "http://h/p"},
        {"GetText=trim", "  t  ", "t"},
        {"GetText=trim,%ParentTitle%", "ignored", "Source"},
        {"GetText=UrlExt", "http://h/a.gif", ".gif"},
        {"GetText=FileExt", "C:\\a\\b.TXT", ".TXT"},
        {"GetText=FileName", "C:\\a\\b.TXT", "b.TXT"},
        {"GetText=UrlName", "http://h/a/b.gif", "b.gif"},
        {"GetText=Encode", "a b/\xc3\xbc?q=1", "a%20b/%C3%BC?q=1"},
        {"GetText=Decode", "a%20b%2Fc", "a b/c"},
        {"GetText=abc", "x", "abc"},
        {"GetText=%ParentUrl%", "x", "http://www.h.test/dir/page.html"},
        {"GetText=copy,10\nDefaultValue=none", "abc", "none"},
        {"DefaultValue=none", "", "none"},
        {"GetText=", "kept", "kept"},
    }, false);

    TempDir dir;
    auto parser = parsePage(dir.writeText(QStringLiteral("Step.ini"), QStringLiteral("[R]\nGetText=Random,5,[,]\n")),
                            QStringLiteral("<p>x</p>"));
    const QString r = parser->RuleMaster()->HandleGetTextValue(QStringLiteral("x"), QStringLiteral("R"));
    // The number differs from run to run, so a pattern is matched. With 5 as the limit it lies
    // between 0 and 4, and the two texts stand around it, as in x[3].
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^x\\[[0-4]\\]$")).match(r).hasMatch()) << r.toStdString();

    // Without a rule file the text is left as it is, default included.
    TyaRuleMaster none(nullptr);
    EXPECT_EQ(none.HandleGetTextValue(QStringLiteral(" t "), QStringLiteral("C0")), QStringLiteral(" t "));
}

TEST(ValueOps, TextProceduresBuiltInAndPlugIn)
{
    // Stops the test at once, since the cases that expect "di" from the plug-in cannot pass
    // without it. Many refused cases would still pass, as they expect the value unchanged.
    ASSERT_TRUE(QFileInfo(yPluginFile(QStringLiteral("Textsmith"))).isFile())
        << "plug-in not built beside the tests: " << yPluginFile(QStringLiteral("Textsmith")).toStdString();
    // Has to exist before the cases run, because the checks at the end look for lines logged by
    // them.
    LogLines log;
    // A procedure that cannot be run leaves the value as it is; GetMail does run, finds nothing
    // and so gives an empty text. Built-in names match in any case, while a plug-in's function
    // must be spelled exactly: getimagetext leaves "dm" alone. A path in the plug-in name or
    // brackets after the function name also leave the value unchanged.
    runValueCases({
        {"GetTextProc=GetDmImageText", "a/dm1.jpg", "a/di1.jpg"},
        {"GetTextProc=getdmimagetext", "dm", "di"},
        {"GetTextProc=GetListText,img:|.jpg", "img:\"a.jpg\",img:\"b.png\",img:\"c.jpg\"", "a.jpg\r\nc.jpg"},
        {"GetTextProc=NoSuchProc", "same", "same"},
        {"GetTextProc=GetMail", "no address", ""},
        {"GetTextProc=@Textsmith,GetImageText", "xdmy", "xdiy"},
        {"GetTextProc=@Textsmith,GetImageText,ignored", "dm", "di"},
        {"GetTextProc=@Textsmith,getimagetext", "dm", "dm"},
        {"GetTextProc=@Missing,GetImageText", "dm", "dm"},
        {"GetTextProc=@../Textsmith,GetImageText", "dm", "dm"},
        {"GetTextProc=@Textsmith,strlen", "dm", "dm"},
        {"GetTextProc=@Textsmith,GetImageText();", "dm", "dm"},
        {"GetTextProc=@Textsmith", "dm", "dm"},
    }, true);
    // Several cases end in the same "dm", so only the log can show that a name was refused in one
    // and a function not found in another.
    EXPECT_TRUE(log.contains(QStringLiteral("Plug-in name refused")));
    EXPECT_TRUE(log.contains(QStringLiteral("not defined by the plug-in")));
}

TEST(ValueOps, CheckProceduresAndUnique)
{
    TempDir dir;
    // CheckValue says which text is checked; Text and %CurText% both lead to the parser's current
    // text. [NoValue] leaves it out, and [Missing] names a plug-in that is not there.
    const QString rule = dir.writeText(
        QStringLiteral("Step.ini"),
        QStringLiteral("[Url]\nCheckValue=Text\nCheckTextProc=CheckUrl\n"
                       "[PlugIn]\nCheckValue=%CurText%\nCheckTextProc=@Textsmith,CheckUrl\n"
                       "[Missing]\nCheckValue=Text\nCheckTextProc=@Missing,CheckUrl\n"
                       "[NoValue]\nCheckTextProc=CheckUrl\n"
                       "[Once]\nUnique=1\n"));
    auto parser = parsePage(rule, QStringLiteral("<p>x</p>"));
    TyaRuleMaster &rm = *parser->RuleMaster();
    struct Case {
        const char *item;
        const char *text;
        bool result;
        // False when no check took place. The result is then true, so an item whose check cannot
        // run lets the text pass.
        bool handled;
    } cases[] = {
        {"Url", "  ", false, true},           // blank: rejected without asking
        {"Url", "http://a.test/x", true, true},
        {"Url", "a.jpg", false, true},
        {"Url", "#top", false, true},
        {"PlugIn", "#top", true, true},       // the plug-in's own variant
        {"PlugIn", "#", false, true},
        {"Missing", "a.jpg", true, false},
        {"NoValue", "a.jpg", true, false},
    };
    for (const Case &c : cases) {
        // The check is not given the text as an argument but takes it from the parser, so it has
        // to be set before each call.
        parser->SetCurText(QString::fromUtf8(c.text));
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the comparison below.
        bool handled = !c.handled;
        EXPECT_EQ(rm.HandleCheckTextProcValue(QString::fromUtf8(c.item), handled), c.result) << c.item << " " << c.text;
        EXPECT_EQ(handled, c.handled) << c.item << " " << c.text;
    }

    bool handled = false;
    EXPECT_TRUE(rm.HandleCheckTextUnique(QStringLiteral("A"), QStringLiteral("Once"), handled));
    EXPECT_TRUE(handled);
    // Counts as a repeat of "A": blanks at the ends and upper or lower case make no difference.
    EXPECT_FALSE(rm.HandleCheckTextUnique(QStringLiteral(" a "), QStringLiteral("Once"), handled));
    // [Url] has no Unique key, so a text already seen is accepted. handled is still true from the
    // call before, which shows that the method itself resets it.
    EXPECT_TRUE(rm.HandleCheckTextUnique(QStringLiteral("A"), QStringLiteral("Url"), handled));
    EXPECT_FALSE(handled);
    // Another page (parser) starts with an empty memory.
    auto other = parsePage(rule, QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(other->RuleMaster()->HandleCheckTextUnique(QStringLiteral("a"), QStringLiteral("Once"), handled));
}

TEST(ValueOps, ValueListReadsAndCounts)
{
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Pack/Step.ini"), QStringLiteral("[X]\nValue=1\n"));
    // The name is written in another case on purpose: the list is still found beside the rule
    // file.
    const QString list = dir.writeText(QStringLiteral("Pack/valuelist.INI"),
                                       QStringLiteral("; counters\n[Counter]\nNext=7\n[Names]\nfield=Named\nred=Rot\n"));
    auto parser = parsePage(rule, QStringLiteral("<p>x</p>"));
    TyaRuleMaster &rm = *parser->RuleMaster();
    QString text;
    // Auto hands out the stored number and writes the next one back: text becomes 7 and the file
    // then holds 8.
    ASSERT_TRUE(rm.ApplyValueList(QStringLiteral("Counter,Next,Auto"), QString(), QString(), text));
    EXPECT_EQ(text, QStringLiteral("7"));
    EXPECT_EQ(TyaIniFile::open(list)->readString(u"Counter", u"Next"), QStringLiteral("8"));
    EXPECT_TRUE(TyaIniFile::open(list)->sectionExists(u"Names")); // the rest of the file kept
    // Blanks around section and key are dropped, and %ItemValue% stands for the second argument,
    // so this reads red from [Names].
    ASSERT_TRUE(rm.ApplyValueList(QStringLiteral(" Names , %ItemValue% "), QStringLiteral("red"), QString(), text));
    EXPECT_EQ(text, QStringLiteral("Rot"));
    // %ItemName% stands for the third argument, here the key field.
    ASSERT_TRUE(rm.ApplyValueList(QStringLiteral("Names,%ItemName%"), QString(), QStringLiteral("field"), text));
    EXPECT_EQ(text, QStringLiteral("Named"));
    // A missing key still counts as success and empties the text, which held "Named" until now.
    ASSERT_TRUE(rm.ApplyValueList(QStringLiteral("Names,none"), QString(), QString(), text));
    EXPECT_EQ(text, QString());
    // Neither the section nor the key exists yet; such a counter starts at 0. The word auto may be
    // in any case.
    ASSERT_TRUE(rm.ApplyValueList(QStringLiteral("Fresh,N,auto"), QString(), QString(), text));
    EXPECT_EQ(text, QStringLiteral("0"));

    TempDir empty;
    auto elsewhere = parsePage(empty.writeText(QStringLiteral("Step.ini"), QStringLiteral("[X]\nValue=1\n")),
                               QStringLiteral("<p>x</p>"));
    text = QStringLiteral("kept");
    // Without a list file in the rule's folder the call fails and leaves the text alone, unlike a
    // missing key in a list that exists.
    EXPECT_FALSE(elsewhere->RuleMaster()->ApplyValueList(QStringLiteral("Counter,Next,Auto"), QString(), QString(), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(ValueOps, CountersAreNeverHandedOutTwice)
{
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"), QStringLiteral("[X]\nValue=1\n"));
    const QString list = dir.writeText(QStringLiteral("ValueList.ini"), QStringLiteral("[Counter]\nNext=100\n"));
    // Four threads take 25 numbers each, so 100 to 199 are handed out and 200 is left as the next
    // one.
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    // Each thread appends to its own entry, and the vector has its full size before the first
    // thread starts, so the results need no lock.
    std::vector<QStringList> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread has a rule master of its own, so the counting has to be exclusive across
            // objects; a lock held inside one object would not be enough. No parser is involved,
            // so the rule file is set by hand before Init().
            TyaRuleMaster rm(nullptr);
            rm.SetRuleFile(rule);
            rm.Init();
            for (int i = 0; i < kEach; ++i) {
                QString text;
                if (rm.ApplyValueList(QStringLiteral("Counter,Next,Auto"), QString(), QString(), text))
                    got[size_t(t)] << text;
            }
        });
    for (std::thread &t : threads)
        t.join();
    QSet<QString> all;
    for (const QStringList &l : got)
        for (const QString &s : l)
            all.insert(s);
    // The set drops repeats, so a number handed out twice, or a call that failed, makes it smaller
    // than 100.
    EXPECT_EQ(all.size(), kThreads * kEach);
    // Two threads writing back the same next number would leave less than 200 here.
    EXPECT_EQ(TyaIniFile::open(list)->readInteger(u"Counter", u"Next", 0), 100 + kThreads * kEach);
}

// Plug-ins lie beside the executable whatever folder the program's files
// come from; a plug-in that is not there leaves the value and is noted for
// the run (which tells it once per name).
TEST(ValueOps, PlugInsBesideTheExecutableAndMissingOnesNoted)
{
    TestAppDir elsewhere;  // no plugins/ in the program folder
    TempDir dir;
    auto parser = parsePage(dir.writeText(QStringLiteral("Step.ini"),
                                          QStringLiteral("[A]\nGetTextProc=@Textsmith,GetImageText\n"
                                                         "[B]\nGetTextProc=@Nowhere,GetImageText\n"
                                                         "[C]\nCheckValue=Text\nCheckTextProc=@Gone,CheckUrl\n"
                                                         "[D]\nGetTextProc=@Textsmith,NoSuchExport\n")),
                            QStringLiteral("<p>x</p>"));
    TyaRuleMaster &rm = *parser->RuleMaster();
    // Works although the program folder now in use has no plug-ins.
    EXPECT_EQ(rm.HandleGetTextProcValue(QStringLiteral("dm"), QStringLiteral("A")), QStringLiteral("di"));
    EXPECT_EQ(rm.HandleGetTextProcValue(QStringLiteral("dm"), QStringLiteral("B")), QStringLiteral("dm"));
    // The plug-in is there and only the function is missing, so the value stays and Textsmith is
    // not among the names noted below.
    EXPECT_EQ(rm.HandleGetTextProcValue(QStringLiteral("dm"), QStringLiteral("D")), QStringLiteral("dm"));
    bool handled = true;
    EXPECT_TRUE(rm.HandleCheckTextProcValue(QStringLiteral("C"), handled));
    EXPECT_FALSE(handled);
    // Both kinds of key add to the set: Nowhere comes from GetTextProc, Gone from CheckTextProc.
    EXPECT_EQ(parser->Notices().MissingPlugins, (QSet<QString>{u"Nowhere"_qs, u"Gone"_qs}));
}
