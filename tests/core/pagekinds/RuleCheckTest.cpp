// The rule check: each mistake a rule author makes is named with its file,
// section and, where a known name is near, the name meant.

#include "core/pagekinds/yRuleCheck.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Writes small rule packages into a temporary folder, runs yCheckRuleSet on them and compares the
// report and its status with what a rule author should be told. The mistake cases start from the
// same two texts, kRules and kStep, and append or replace something, so a warning or error comes
// from that change. lines() turns the problems into text, both for matching and for failure
// messages. The remaining tests look at the joining note, the demo package of the source tree and
// the name suggestions of yNearestName.
const QString kRules = QStringLiteral("[Rules]\nStep=%CurrentDir%\\Step.ini\n[Step]\nRuleType=3\n");
const QString kStep = QStringLiteral("[Start]\nValue=1\n[ItemStart]\nElementName=a\n[ItemTextStart]\nValue=1\n");

// One problem per line. The tests search this text with contains(), so an expected text may be
// just the start of a line: the "rule file not found: " case needs that, because the path after it
// changes with the temporary folder.
QString lines(const std::vector<TyaRuleProblem> &problems)
{
    QStringList out;
    for (const TyaRuleProblem &p : problems)
        out << p.Line();
    return out.join(u'\n');
}

} // namespace

TEST(RuleCheck, NamesEachMistake)
{
    struct Case {
        const char *name;
        QString rules;
        QString step;
        // UTF-16, because some lines hold a dash outside ASCII. An empty text means that the case
        // checks the status alone.
        const char16_t *expected; // a line of the report
        // 0 when there are at most notes, 1 when there are warnings, 2 for the missing rule file,
        // which is an error.
        int status;
    } cases[] = {
        {"clean", kRules, kStep, u"", 0},
        // information only: the status stays clean
        {"joining not chosen", kRules, kStep,
         u"note: Rules.ini [Options]: StandardLinks is not set: links are joined the traditional way", 0},
        {"typo in [Rules]", QString(kRules).replace(u"Step.ini"_qs, u"Stpe.ini"_qs), kStep,
         u"error: Rules.ini [Rules]: step \"Step\": rule file not found: ", 2},
        {"list file missing", kRules, kStep + "[ResultCheck]\n@File=lists\\none.txt\n1=len>3\n",
         u"warning: Step.ini [ResultCheck]: List file not found: lists\\none.txt; the section's own lines are used", 1},
        {"section typo", kRules, kStep + "[TextStrat]\nElementName=p\n",
         u"warning: Step.ini [TextStrat]: not a rule item the engine asks for \u2014 did you mean TextStart?", 1},
        {"step key typo", kRules + "UseHaed=0\n", kStep,
         u"warning: Rules.ini [Step]: unknown key UseHaed \u2014 did you mean UseHead?", 1},
        {"options key typo", kRules + "[Options]\nDisplayNmae=X\n", kStep,
         u"warning: Rules.ini [Options]: unknown key DisplayNmae \u2014 did you mean DisplayName?", 1},
        {"section of no step", kRules + "[Stepp]\nRuleType=1\n", kStep,
         u"warning: Rules.ini [Stepp]: not a step of [Rules]; its keys are not read \u2014 did you mean Step?", 1},
        {"repeated value", kRules, kStep + "[TextGetEnd]\nValue=1\nValue=0\n",
         u"warning: Step.ini [TextGetEnd]: Value is given more than once; only the first value is used", 1},
        {"repeated step key", kRules + "UseHead=0\nUseHead=1\n", kStep,
         u"warning: Rules.ini [Step]: UseHead is given more than once; only the first value is used", 1},
        {"end before start", kRules,
         QString(kStep).replace(u"[Start]\nValue=1"_qs, u"[Start]\nElementName=h2"_qs) +
             "[ElementEnd-div]\nName=End\nValue=1\n",
         u"warning: Step.ini [ElementEnd-div]: ends the content at every </div>, also before [Start] holds (then "
         u"the page gives nothing): add Check=%Start%", 1},
        {"out of range", QString(kRules).replace(u"RuleType=3"_qs, u"RuleType=9"_qs), kStep,
         u"warning: Rules.ini [Step]: RuleType=9 is no page kind (1 to 6); the plain result parser is used", 1},
        {"not a number", kRules + "UseHead=yes\n", kStep,
         u"warning: Rules.ini [Step]: UseHead=yes is not a number; the default is used", 1},
        {"parameter typo", kRules, QString(kStep).replace(u"ElementName=a"_qs, u"ElementNmae=a"_qs),
         u"warning: Step.ini [ItemStart]: ElementNmae is no parameter or key the engine knows (the line compares an "
         u"empty text) \u2014 did you mean ElementName?", 1},
        {"escaping SaveFile", kRules + "SaveFile=..\\..\\x.csv\n", kStep,
         u"warning: Rules.ini [Step]: SaveFile=..\\..\\x.csv would leave the output folder and is refused; the "
         u"step's results go to its default file in the output folder", 1},
        {"reserved key first", kRules, kStep + "[ItemEnd]\nOr=0\nElementName=li\n",
         u"warning: Step.ini [ItemEnd]: starts with Or: the conditions after it start from false and never hold "
         u"\u2014 put it after them", 1},
        {"rendering keys", kRules + "Render=auto\nRenderWaitFor=ul li\nRenderTimeout=10\nRenderQuiet=300\n"
                                    "RenderScroll=2\nRenderPages=3\n",
         kStep, u"", 0},
        {"rendering key typo", kRules + "Render=1\nRenderTimout=5\n", kStep,
         u"warning: Rules.ini [Step]: unknown key RenderTimout \u2014 did you mean RenderTimeout?", 1},
        {"rendering switch", kRules + "Render=yes\n", kStep,
         u"warning: Rules.ini [Step]: Render=yes is not a number; the default is used", 1},
        {"sub-item missing", kRules, kStep + "[ItemEnd]\nSub1=Closer\n",
         u"warning: Step.ini [ItemEnd]: Sub1=Closer names a section the file does not have (the line is false)", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString rules = dir.writeText(QStringLiteral("Pack/Rules.ini"), c.rules);
        // Must lie beside Rules.ini, since kRules names it through %CurrentDir%. In the "typo in
        // [Rules]" case the file is written all the same, and the entry Stpe.ini misses it.
        dir.writeText(QStringLiteral("Pack/Step.ini"), c.step);
        const auto problems = yCheckRuleSet(rules);
        EXPECT_EQ(yRuleCheckStatus(problems), c.status) << lines(problems).toStdString();
        const QString expected = QString::fromUtf16(c.expected);
        if (!expected.isEmpty()) {
            // A search, not a comparison: kRules does not set StandardLinks, so the report holds
            // the joining note as well as the line of the case.
            EXPECT_TRUE(lines(problems).contains(expected)) << lines(problems).toStdString();
        }
    }
}

TEST(RuleCheck, NotesTheJoiningOnlyWhenNotChosen)
{
    // The first entry leaves the key out; the other two choose a joining. StandardLinks=0 picks
    // the traditional way, but as a choice, so it silences the note too.
    for (const char *options : {"", "[Options]\nStandardLinks=1\n", "[Options]\nStandardLinks=0\n"}) {
        TempDir dir;
        const QString rules = dir.writeText(QStringLiteral("Pack/Rules.ini"), kRules + QString::fromLatin1(options));
        dir.writeText(QStringLiteral("Pack/Step.ini"), kStep);
        const QString report = lines(yCheckRuleSet(rules));
        // *options is the first character: the terminating zero for the empty entry, so one note
        // is expected, and "[" for the others, so none is.
        EXPECT_EQ(report.count(u"note: "_qs), *options ? 0 : 1) << report.toStdString();
    }
}

TEST(RuleCheck, TheDemoPackageIsClean)
{
    // The macro has to be a string literal, as the compiler joins it to the path after it. Status
    // 0 still leaves room for notes.
    const auto problems = yCheckRuleSet(QStringLiteral(TRAWLEX_SOURCE_DIR "/examples/Rules/Demo/Rules.ini"));
    EXPECT_EQ(yRuleCheckStatus(problems), 0) << lines(problems).toStdString();
}

TEST(RuleCheck, NearestNameNeedsToBeNear)
{
    const QStringList known = {u"ItemStart"_qs, u"ItemEnd"_qs, u"Max"_qs};
    // Two swapped letters are near enough for a name of this length, while "Mzz", two letters away
    // from "Max", gets no suggestion.
    EXPECT_EQ(yNearestName(u"ItemStrat"_qs, known), u"ItemStart"_qs);
    EXPECT_EQ(yNearestName(u"itemstart"_qs, known), QString()); // known, any case
    EXPECT_EQ(yNearestName(u"Prices"_qs, known), QString());
    EXPECT_EQ(yNearestName(u"Mix"_qs, known), u"Max"_qs);
    EXPECT_EQ(yNearestName(u"Mzz"_qs, known), QString()); // short names: one edit only
}
