// The rule-debugging library through its C export, loaded by path as the
// rule editor loads it: the lines it reports for a rule and a page, the page
// kind a rule kind names, and what it does with missing input.

#include "rule-debug/Parsprobe.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QLibrary>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Content begins at the heading; an item begins at every link, whose href
// is its text and whose words are its title; </a> ends it. [Items]/[Name...]
// are the item-page field "Name", [TotalCount...] the paging count: each
// shows only with its page kind.
const char kRule[] =
    "[Items]\r\nName=Name\r\n"
    "[Start]\r\nElementName=h1\r\n"
    "[ItemStart]\r\nElementName=a\r\nAttriName=href\r\n"
    "[ItemTextStart]\r\nElementName=a\r\nAttriName=href\r\n"
    "[ItemTextEnd]\r\nAttriName=href,0,1\r\n"
    "[ItemTitleStart]\r\nElementName=a\r\nAttriName=\r\n"
    "[ElementEnd-a]\r\nName=ItemEnd\r\nValue=1\r\n"
    "[NameStart]\r\nElementName=h1\r\n"
    "[NameTextStart]\r\nValue=1\r\n"
    "[NameEnd]\r\nValue=1\r\n"
    "[TotalCountStart]\r\nElementName=span\r\nAttriName=\r\nPrevText=total\r\n";

const QString kPage = QStringLiteral(
    "<html><body><h1>Shop</h1><p>total<span>5</span></p>\n"
    "<a href=\"/a\">A</a>\n<a href=\"/b\">B</a></body></html>");

class ParsprobeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_lib.setFileName(QStringLiteral(PARSPROBE_PATH));
        ASSERT_TRUE(m_lib.load()) << m_lib.errorString().toStdString();
        m_debugParse = reinterpret_cast<ParsprobeDebugParseProc>(m_lib.resolve("DebugParse"));
        ASSERT_NE(m_debugParse, nullptr);
        m_ruleFile = m_dir.write(QStringLiteral("Shop/Rule.ini"), QByteArray(kRule));
    }

    static void collect(void *context, const char16_t *line)
    {
        static_cast<QStringList *>(context)->append(QString::fromUtf16(line));
    }

    // The lines of one call; ok receives its answer.
    QStringList run(const QString &kind, const QString &ruleFile, const QString &page, bool *ok = nullptr)
    {
        QStringList lines;
        const bool answer = m_debugParse(collect, &lines, utf16(kind), utf16(ruleFile), utf16(page), -1);
        if (ok)
            *ok = answer;
        return lines;
    }

    static const char16_t *utf16(const QString &text) { return reinterpret_cast<const char16_t *>(text.utf16()); }

    static QStringList starting(const QStringList &lines, const QString &prefix)
    {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

    TempDir m_dir;
    QLibrary m_lib;
    ParsprobeDebugParseProc m_debugParse = nullptr;
    QString m_ruleFile;
};

TEST_F(ParsprobeTest, ReportsTheRuleThePageAndEveryFlagInOrder)
{
    bool ok = false;
    const QStringList lines = run(QStringLiteral("foo"), m_ruleFile, kPage, &ok);
    EXPECT_TRUE(ok);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("[Checking RuleFile: ") + m_ruleFile + QLatin1Char(']'));
    EXPECT_EQ(lines[1], QStringLiteral("[Loading Rule: ") + m_ruleFile + QLatin1Char(']'));
    EXPECT_EQ(lines[2], QStringLiteral("[Begin Parse. ]"));
    EXPECT_EQ(lines.last(), QStringLiteral("[End Parse. ]"));

    // One dump per flag that is set: name, element, attribute, text, position.
    const qsizetype start = lines.indexOf(QStringLiteral("[Start]"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(lines.mid(start + 1, 2), QStringList({QStringLiteral("ElementName=h1"), QStringLiteral("AttriName=")}));
    EXPECT_EQ(lines[start + 3], QStringLiteral("CurText=Shop"));
    EXPECT_TRUE(lines[start + 4].startsWith(QStringLiteral("Pos=")));
    EXPECT_EQ(lines[start + 5], QStringLiteral("\r\n"));

    EXPECT_EQ(lines.count(QStringLiteral("[ItemStart]")), 2);
    EXPECT_EQ(starting(lines, QStringLiteral("[ItemText Geted: ")),
              QStringList({QStringLiteral("[ItemText Geted: /a]"), QStringLiteral("[ItemText Geted: /b]")}));
    EXPECT_EQ(starting(lines, QStringLiteral("[ItemTitle Geted: ")),
              QStringList({QStringLiteral("[ItemTitle Geted: A]"), QStringLiteral("[ItemTitle Geted: B]")}));

    // Positions point into the page as it was handed over and never go back.
    qsizetype last = 0;
    for (const QString &pos : starting(lines, QStringLiteral("Pos="))) {
        bool number = false;
        const qsizetype at = pos.mid(4).toLongLong(&number);
        EXPECT_TRUE(number && at >= last && at > 0 && at <= kPage.size() + 1) << pos.toStdString();
        last = at;
    }
}

TEST_F(ParsprobeTest, TheKindChoosesThePageParser)
{
    const QString ruleSet = m_dir.writeText(
        QStringLiteral("Shop/Rules.ini"),
        QStringLiteral("[Rules]\r\nProducts=%CurrentDir%\\Rule.ini\r\nPaging=%CurrentDir%\\Rule.ini\r\n"
                       "[Products]\r\nRuleType=4\r\n[Paging]\r\nParseType=2\r\n"));
    struct Case {
        QString kind;
        bool itemPage; // the field "Name" is taken
        bool paging;   // the total count is read
    } const cases[] = {
        {QStringLiteral("HtmlRule"), true, false},
        {QStringLiteral("htmlrule"), true, false},
        {QStringLiteral("SubRule"), false, true},
        {QStringLiteral("UrlRule"), false, false},
        {QStringLiteral("foo"), false, false},
        {QString(), false, false},
        // A step of a rule set: its RuleType (or ParseType) decides.
        {QStringLiteral("Products=") + ruleSet, true, false},
        {QStringLiteral("Paging=") + ruleSet, false, true},
    };
    for (const Case &c : cases) {
        const QStringList lines = run(c.kind, m_ruleFile, kPage);
        EXPECT_EQ(lines.contains(QStringLiteral("[HtmlItemText Geted: Shop]")), c.itemPage) << c.kind.toStdString();
        EXPECT_EQ(lines.contains(QStringLiteral("[TotalCount Geted: 5]")), c.paging) << c.kind.toStdString();
        // Every kind runs the item machine of the plain result parser.
        EXPECT_EQ(lines.count(QStringLiteral("[ItemStart]")), 2) << c.kind.toStdString();
    }
}

TEST_F(ParsprobeTest, StepsOfKindsItHasNoParserForAreRefusedWithALine)
{
    const QString ruleSet = m_dir.writeText(
        QStringLiteral("Shop/Rules.ini"),
        QStringLiteral("[Rules]\r\nContent=%CurrentDir%\\Rule.ini\r\nRecords=%CurrentDir%\\Rule.ini\r\n"
                       "[Content]\r\nRuleType=5\r\n[Records]\r\nRuleType=6\r\n"));
    for (const char *step : {"Content", "Records"}) {
        bool ok = false;
        const QStringList lines = run(QLatin1String(step) + QLatin1Char('=') + ruleSet, m_ruleFile, kPage, &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(lines.size(), 1) << step;
        EXPECT_TRUE(lines.first().contains(QStringLiteral("cannot be tested here"))) << lines.first().toStdString();
        EXPECT_EQ(lines.count(QStringLiteral("[ItemStart]")), 0);
    }
}

TEST_F(ParsprobeTest, MissingInputGivesItsOwnLinesAndNoResults)
{
    bool ok = false;
    const QString missing = m_dir.file(QStringLiteral("Missing.ini"));
    QStringList lines = run(QStringLiteral("HtmlRule"), missing, kPage, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(lines.first(), QStringLiteral("[Checking RuleFile: ") + missing + QLatin1Char(']'));
    EXPECT_TRUE(starting(lines, QStringLiteral("[Loading Rule: ")).isEmpty());
    EXPECT_EQ(lines.count(QStringLiteral("[ItemStart]")), 0);

    lines = run(QStringLiteral("HtmlRule"), m_ruleFile, QStringLiteral(" \r\n "), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(lines.contains(QStringLiteral("[HtmlText is Empty!!]")));

    // Null texts count as empty; a null target drops the lines.
    EXPECT_TRUE(m_debugParse(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(m_debugParse(collect, &lines, nullptr, nullptr, nullptr, 0));
}

} // namespace
