// What a run tells once: link differences once per step with the first
// page's count and example, missing plug-ins once per name, character
// references at the end, and which failed pages came from such links.

#include "core/run/TyaRunNotices.h"
#include "core/parse/TyaPageNotices.h"

#include "LogCapture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fills the link fields alone. The example link, page and target are the same on every call, so
// the text told can differ only by step and count.
TyaPageNotices linkPage(int count, const QStringList &urls)
{
    TyaPageNotices page;
    page.LinkDiffCount = count;
    page.LinkDiffLink = QStringLiteral("Preface.html");
    page.LinkDiffPage = QStringLiteral("http://h.test:8080/docs/index.html");
    page.LinkDiffStandard = QStringLiteral("http://h.test:8080/docs/Preface.html");
    page.LinkDiffUrls = urls;
    return page;
}

} // namespace

TEST(RunNotices, TellsEachThingOnceThroughTheLogAndTheProgram)
{
    LogCapture log;
    TyaRunNotices notices;
    QStringList told;
    notices.OnNotice = [&told](const QString &line) { told << line; };
    notices.Clear();

    notices.TakePage(QStringLiteral("Pages"), linkPage(12, {"http://h.test:8080/Preface.html"}));
    // This second page of step Pages adds no line but still feeds the total and the URL list. Its
    // "#a" is there for the fragment match further down.
    notices.TakePage(QStringLiteral("Pages"), linkPage(3, {"http://h.test:8080/Intro.html#a"}));
    notices.TakePage(QStringLiteral("Details"), linkPage(1, {"http://h.test:8080/x.html"}));
    TyaPageNotices values;
    values.CharRefValues = 30;
    values.CharRefExample = QStringLiteral("&mdash;");
    values.MissingPlugins = {QStringLiteral("Nowhere")};
    notices.TakePage(QStringLiteral("Pages"), values);
    // MissingPlugins stays filled, so Nowhere arrives a second time from another step and must not
    // be told again. The value counts add up over both pages, 30 + 7 = 37, while the example stays
    // the first one, &mdash;.
    values.CharRefValues = 7;
    values.CharRefExample = QStringLiteral("&lt;");
    notices.TakePage(QStringLiteral("Details"), values);
    notices.Finish();
    // A repeated Finish must not tell the character references again; a second telling would make
    // five lines.
    notices.Finish();

    // An assertion that stops the test, because the indexes 0 to 3 below need four lines.
    ASSERT_EQ(told.size(), 4) << told.join(u'\n').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("Warning: 12 links of step Pages resolve against the site's root; a browser "
                                      "resolves 'Preface.html' on /docs/index.html to /docs/Preface.html. Set "
                                      "[Options] StandardLinks=1 if that is what you mean"));
    EXPECT_TRUE(told[1].startsWith(QStringLiteral("Warning: 1 link of step Details resolves against")));
    EXPECT_TRUE(told[2].startsWith(QStringLiteral("Warning: plug-in Nowhere not found (")));
    EXPECT_TRUE(told[2].endsWith(QStringLiteral("plugins/Nowhere.so): the values of rules that call it stay unchanged")));
    EXPECT_EQ(told[3], QStringLiteral("Warning: 37 values contain character references such as &mdash;; set "
                                      "[Options] DecodeEntities=1"));
    for (const QString &line : told)
        EXPECT_TRUE(log.lines().contains(line)) << line.toStdString();
    // Sums every page, 12 + 3 + 1, including the page that produced no line.
    EXPECT_EQ(notices.LinkDifferences(), 16);

    // Failed pages are matched without their fragment and ignoring case.
    EXPECT_EQ(notices.FailedFromLinks({"http://h.test:8080/preface.html", "http://h.test:8080/Intro.html",
                                       "http://h.test:8080/ok-but-failed.html"}),
              QStringLiteral("2 of the 3 failed pages came from links of step Pages that a browser resolves "
                             "elsewhere; set [Options] StandardLinks=1 if that is what you mean"));
    // No page reported this URL as a link difference, so there is no sentence at all rather than
    // one with a zero count.
    EXPECT_EQ(notices.FailedFromLinks({"http://h.test:8080/other.html"}), QString());

    // A new run tells everything again.
    notices.Clear();
    // Only the plug-in line comes at once, as the fifth; the character references wait for Finish,
    // which is not called here.
    notices.TakePage(QStringLiteral("Pages"), values);
    EXPECT_EQ(told.size(), 5);
    // Clear also forgot the collected link URLs: the same page matched before it.
    EXPECT_EQ(notices.FailedFromLinks({"http://h.test:8080/Preface.html"}), QString());
}
