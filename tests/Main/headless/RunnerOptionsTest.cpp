// trawlex-run's one command line, as a child process: --help is the option
// table in a regular layout, every option is refused with the mode's name
// where that mode cannot use it, the same option has the same range in every
// mode, and what every run takes (--app-dir, the download settings) works in
// a download run too.

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

using namespace runtest;

// Reads the help text line by line as one of four things: a blank, the exit status line, a heading
// in the first column, or an indented option row. A line that fits none of them fails the test, so
// a new kind of line in the help has to be allowed for here as well.
TEST(RunnerOptions, HelpIsTheTableInARegularLayout)
{
    const Outcome help = run({"--help"});
    ASSERT_EQ(help.code, 0) << help.err.toStdString();
    const QStringList lines = help.out.split(u'\n');
    EXPECT_EQ(lines.value(0), u"Usage: trawlex-run MODE [OPTION]..."_qs);
    // "  --name ARG   meaning": the man page and the completion are made from these.
    static const QRegularExpression optionLine(QStringLiteral("^  (--[a-z-]+)(\\[=[A-Z]+\\]| [A-Z.]+)?   +\\S"));
    QStringList names;
    QString group;
    for (const QString &line : lines.mid(1)) {
        // The exit status line starts in the first column too, so without this skip it would be
        // taken for a heading and fail the check below.
        if (line.isEmpty() || line.startsWith(QLatin1String("Exit status:")))
            continue;
        if (!line.startsWith(u' ')) {
            EXPECT_TRUE(line == u"Modes:" || (line.startsWith(QLatin1String("Options of ")) && line.endsWith(u':')))
                << line.toStdString();
            group = line;
            continue;
        }
        // At least three spaces must part the option from its meaning. In "  --output DIR   text"
        // the first capture is "--output"; a name with a digit or a capital letter would not
        // match.
        const QRegularExpressionMatch match = optionLine.match(line);
        // Stops the test here, because a failed match would put an empty name into the list.
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_FALSE(group.isEmpty()) << line.toStdString();
        names << match.captured(1);
    }
    // A set drops repeats, so its size falls below the list's as soon as one name occurs twice,
    // even under two different headings.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "an option listed twice";
    // Only presence is asked for: an option added to the help passes without being named here,
    // while one removed or renamed fails.
    for (const char *name : {"--rules", "--project", "--download", "--check-rules", "--list-rules", "--version",
                             "--app-dir", "--output", "--log", "--threads", "--connections", "--parallel",
                             "--limit-rate", "--per-host", "--fresh", "--restart", "--schedule", "--trace"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;

    const Outcome version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("trawlex-run ") + QStringLiteral(TRAWLEX_VERSION)))
        << version.out.toStdString();
}

// Refused before anything is fetched or written, exit 2, with the mode named.
TEST(RunnerOptions, AnOptionItsModeCannotUseIsRefusedNamingTheMode)
{
    TempDir dir;
    // Only a path: the file is never created here, so the check after the loop shows that no run
    // made it.
    const QString project = dir.file("job.trwx");
    // The test starts no server for this address, since each run should end before it asks for
    // anything.
    const QString url = QStringLiteral("http://127.0.0.1:1/f.bin");
    struct Case {
        QStringList args;
        const char *message;
    };
    // Range cases sit just outside a limit: 0 is one below the lowest value, 257 one above the
    // highest for --threads. The same bad value is repeated under several modes, so a mode with a
    // range of its own would show up as a different message.
    const Case cases[] = {
        {{"--download", url, "--threads", "4"},
         "--threads is not an option of download runs (--download) (it counts pages; connections per file: --connections)"},
        {{"--download", url, "--no-downloads"}, "--no-downloads is not an option of download runs (--download)"},
        {{"--project", project, "--fresh"}, "--fresh is not an option of project runs (--project)"},
        {{"--rules", kDemoRules, "--url", url, "--schedule"}, "--schedule is not an option of rule runs (--rules)"},
        {{"--check-rules", kDemoRules, "--output", dir.path()}, "--output is not an option of --check-rules"},
        {{"--list-rules", "--url", url}, "--url is not an option of --list-rules"},
        {{"--download", url, "--project", project}, "--download and --project do not go together"},
        {{"--rules", kDemoRules, "--check-rules", kDemoRules}, "--rules and --check-rules do not go together"},
        // One option, one range, whatever the mode.
        {{"--rules", kDemoRules, "--parallel", "0"}, "--parallel: \"0\" is not a number from 1 to 1024"},
        {{"--download", url, "--parallel", "0"}, "--parallel: \"0\" is not a number from 1 to 1024"},
        {{"--project", project, "--parallel", "0"}, "--parallel: \"0\" is not a number from 1 to 1024"},
        {{"--rules", kDemoRules, "--threads", "257"}, "--threads: \"257\" is not a number from 1 to 256"},
        {{"--project", project, "--threads", "257"}, "--threads: \"257\" is not a number from 1 to 256"},
        {{"--download", url, "--limit-rate", "fast"}, "--limit-rate needs a rate such as 500k or 2M, not \"fast\""},
        {{"--rules", kDemoRules, "--output"}, "--output needs DIR"},
        {{"--download", url, "--app-dir", dir.file("none")}, "no such folder: "},
        {{"--check-rules", kDemoRules, "--app-dir", dir.file("none")}, "no such folder: "},
        {{"--frobnicate"}, "Unknown argument: --frobnicate"},
        {{}, "Nothing to do"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome o = run(c.args);
        // A child that crashes, overstays or does not start gives -1, so it cannot pass for a
        // refusal.
        EXPECT_EQ(o.code, 2);
        // A part of the error output is enough, which lets "no such folder: " match without the
        // temporary path that follows it.
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.message))) << o.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(project));
    // The --check-rules case names this folder as its --output, so a log opened before the refusal
    // would be found here.
    EXPECT_FALSE(QFileInfo::exists(dir.file("trawlex-run.log")));
}

// A download run takes the program's folder (its site logins here) and the
// download settings every run takes.
TEST(RunnerOptions, ADownloadRunTakesTheAppFolderAndTheDownloadSettings)
{
    TestHttpServer server;
    server.http().Get("/f.bin", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("bytes", "application/octet-stream");
    });
    // The site login's visit first.
    server.http().Post("/f.bin", [](const httplib::Request &, httplib::Response &res) { res.status = 405; });
    ASSERT_TRUE(server.start());
    TempDir home, out;
    // The authority is host and port without scheme or slash, so the row fits this server on
    // whatever port it got. One row is what makes the run report "Site logins: 1".
    home.writeText("SiteList.csv", "\"" + QUrl(server.url("/")).authority() + "\",\"-1\",\"trawler\",\"pw\",\"0\"\r\n");
    // Success shows that a download run accepts these settings; their effect on speed or
    // connections is not measured.
    const Outcome o = run({"--download", server.url("/f.bin"), "--output", out.path(), "--app-dir", home.path(),
                           "--connections", "2", "--parallel", "1", "--chunk", "0", "--limit-rate", "1M",
                           "--per-host", "2"});
    ASSERT_EQ(o.code, 0) << o.out.toStdString() << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Site logins: 1")) << o.out.toStdString();
    EXPECT_EQ(out.read("f.bin"), QByteArray("bytes"));
    // The GET handler serves the file to anyone, so the right bytes alone would not prove that the
    // login was used. Only the POST shows it, and its 405 answer must not stop the download.
    EXPECT_EQ(server.count("POST", "/f.bin"), 1) << "the site login of the app folder was used";
}
