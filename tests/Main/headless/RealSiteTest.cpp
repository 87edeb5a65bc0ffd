// A real documentation site (the HTML pages of a Debian documentation
// package, served by nginx) walked by trawlex-run in both joining modes and
// compared with a reference walk made with Python's html.parser and
// urllib.parse.urljoin (tests/realsite/reference_walk.py): the standard
// mode reaches the same pages with the same titles and links; the
// traditional mode says at once why its pages fail.

#include "NginxFixture.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

// Installed by scripts/install-deps (package cdist-doc): about 200 pages in
// three folders, linked with "../", fragments and character references.
const QString kSite = QStringLiteral("/usr/share/doc/cdist/html");
const QString kPackage = QStringLiteral(TRAWLEX_TEST_DATA "/realsite/Docs");
const QString kReference = QStringLiteral(TRAWLEX_SOURCE_DIR "/tests/realsite/reference_walk.py");
const int kLevels = 4;  // the step and its Depth=3 copies

// Where the reference walk and the run differ by design: the run takes no
// link from an empty href (the reference resolves it to the page itself).
const QStringList kDesignedDifferences = {QStringLiteral("empty href")};

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome runProcess(const QString &program, const QStringList &args, int ms = 120000)
{
    QProcess process;
    process.start(program, args);
    Outcome o;
    if (!process.waitForStarted(5000) || !process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(5000);
        return o;
    }
    o.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    return o;
}

// The package as it is (traditional joining), or with the options added.
QString package(const TempDir &dir, const QString &name, const QString &options)
{
    const QString folder = dir.path() + name;
    QDir().mkpath(folder);
    for (const QString &file : QDir(kPackage).entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        QString text = readText(kPackage + u'/' + file);
        if (file == QLatin1String("Rules.ini"))
            text.replace(QStringLiteral("[Options]\n"), QStringLiteral("[Options]\n") + options);
        QFile out(folder + u'/' + file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    return folder + QStringLiteral("/Rules.ini");
}

struct Walk {
    Outcome run;
    QJsonObject reference;
    QHash<QString, int> differences;  // kind -> count
};

Walk walk(const NginxFixture &site, const QString &rules, const QString &output)
{
    Walk w;
    w.run = runProcess(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                       {"--rules", rules, "--url", site.url("/index.html"), "--output", output, "--no-downloads"});
    const Outcome ref = runProcess(QStringLiteral("python3"),
                                   {kReference, "--root", kSite, "--base", site.url(QString()), "--start",
                                    "/index.html", "--levels", QString::number(kLevels), "--csv",
                                    output + QStringLiteral("/Urls.csv")});
    EXPECT_EQ(ref.code, 0) << ref.err.toStdString();
    w.reference = QJsonDocument::fromJson(ref.out.toUtf8()).object();
    for (const QJsonValue &d : w.reference.value(QStringLiteral("differences")).toArray())
        ++w.differences[d.toObject().value(QStringLiteral("kind")).toString()];
    return w;
}

int number(const Walk &w, const char *key)
{
    return w.reference.value(QString::fromLatin1(key)).toInt(-1);
}

QString firstDifferences(const Walk &w, const QString &kind, int count = 5)
{
    QStringList out;
    for (const QJsonValue &d : w.reference.value(QStringLiteral("differences")).toArray())
        if (d.toObject().value(QStringLiteral("kind")).toString() == kind && out.size() < count)
            out << QString::fromUtf8(QJsonDocument(d.toObject()).toJson(QJsonDocument::Compact));
    return out.join(u'\n');
}

} // namespace

TEST(RealSite, BothJoiningModesAgainstTheReferenceWalk)
{
    if (!QFileInfo::exists(kSite + QStringLiteral("/index.html")))
        GTEST_SKIP() << "the documentation site is missing: run scripts/install-deps (package cdist-doc)";
    if (!NginxFixture::available())
        GTEST_SKIP() << "nginx is missing: run scripts/install-deps";
    NginxFixture site;
    ASSERT_TRUE(site.start(kSite)) << site.error().toStdString();
    TempDir dir;

    // As browsers do: every page, title and link of the reference.
    const Walk standard = walk(site, package(dir, QStringLiteral("standard"),
                                             QStringLiteral("StandardLinks=1\nDecodeEntities=1\n")),
                               dir.path() + QStringLiteral("out-standard"));
    ASSERT_EQ(standard.run.code, 0) << standard.run.out.toStdString() << standard.run.err.toStdString();
    const int pages = number(standard, "reference_pages");
    EXPECT_GT(pages, 150);
    EXPECT_EQ(number(standard, "run_pages"), pages);
    EXPECT_EQ(number(standard, "titles_matched"), pages);
    EXPECT_GT(number(standard, "reference_links"), 10000);
    for (auto it = standard.differences.cbegin(); it != standard.differences.cend(); ++it)
        EXPECT_TRUE(kDesignedDifferences.contains(it.key()))
            << it.value() << " differences of kind " << it.key().toStdString() << ":\n"
            << firstDifferences(standard, it.key()).toStdString();
    EXPECT_FALSE(standard.run.out.contains(QStringLiteral("Warning:"))) << standard.run.out.toStdString();
    std::printf("standard: %d pages, %d titles, %d links as the reference; designed differences: %d\n", pages,
                number(standard, "titles_matched"), number(standard, "reference_links"),
                int(standard.differences.value(QStringLiteral("empty href"))));

    // Traditional (the package default): the run says at once which links
    // go elsewhere and, at its end, that its failed pages came from them.
    const Walk traditional = walk(site, package(dir, QStringLiteral("traditional"), QString()),
                                  dir.path() + QStringLiteral("out-traditional"));
    ASSERT_EQ(traditional.run.code, 0) << traditional.run.err.toStdString();
    const QString &out = traditional.run.out;
    const QRegularExpression warning(QStringLiteral(
        "Warning: (\\d+) links of step Pages resolve against the site's root; a browser resolves '([^']+)' on "
        "(\\S+) to (\\S+)\\. Set \\[Options\\] StandardLinks=1 if that is what you mean\\n"));
    const QRegularExpressionMatch told = warning.match(out);
    ASSERT_TRUE(told.hasMatch()) << out.toStdString();
    EXPECT_GT(told.captured(1).toInt(), 0);
    EXPECT_EQ(out.count(QStringLiteral("links of step Pages resolve")), 1);  // once per step
    const QRegularExpression failed(QStringLiteral(
        "(\\d+) of the (\\d+) failed pages came from links of step Pages that a browser resolves elsewhere"));
    const QRegularExpressionMatch blamed = failed.match(out);
    ASSERT_TRUE(blamed.hasMatch()) << out.toStdString();
    EXPECT_GT(blamed.captured(1).toInt(), 0);
    const QRegularExpressionMatch refs =
        QRegularExpression(QStringLiteral("Warning: (\\d+) values contain character references such as &mdash;; "
                                          "set \\[Options\\] DecodeEntities=1"))
            .match(out);
    ASSERT_TRUE(refs.hasMatch()) << out.toStdString();
    // Titles keep their references; links land elsewhere.
    EXPECT_EQ(number(traditional, "titles_matched"), 0);
    EXPECT_GT(traditional.differences.value(QStringLiteral("link")), 0);
    std::printf("traditional: %d of %d links and %d of %d titles differ from the reference; %s of %s failed pages "
                "came from such links; warning: %s links on the first page; %s values with references\n",
                int(traditional.differences.value(QStringLiteral("link"))), number(traditional, "reference_links"),
                int(traditional.differences.value(QStringLiteral("title"))), pages, qPrintable(blamed.captured(1)),
                qPrintable(blamed.captured(2)), qPrintable(told.captured(1)), qPrintable(refs.captured(1)));
}
