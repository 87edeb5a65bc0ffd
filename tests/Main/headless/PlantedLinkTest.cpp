// A symbolic link planted in the output folder under the name of a file the
// runner creates or replaces (its log, the download list's temporary file,
// a download's index or part file) is never written through: the file it
// points to stays as it was (or is not created), and the error names the
// link.
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace runtest;

namespace {

enum class Mode { Rules, Project, Download };

struct PlantedCase {
    const char *name;
    Mode mode;
    const char *link;    // planted in the output folder
    bool targetExists;   // it points to a file outside, or to nothing
    int exitCode;
    bool named = true;   // the run stops on it and names it (else it is simply not used)
};

class PlantedLink : public ::testing::TestWithParam<PlantedCase>
{
};

} // namespace

TEST_P(PlantedLink, IsNeverWrittenThrough)
{
    const PlantedCase &c = GetParam();
    TestHttpServer server;
    const QByteArray data(300000, 'd');
    server.http().Get("/f.bin", [&](const httplib::Request &, httplib::Response &res) {
        res.set_header("Accept-Ranges", "bytes");
        res.set_content(data.toStdString(), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    TempDir out, outside;
    const QString target = outside.file(QStringLiteral("target.txt"));
    if (c.targetExists)
        outside.write(QStringLiteral("target.txt"), "precious");
    const QString link = out.file(QString::fromLatin1(c.link));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    QStringList args;
    switch (c.mode) {
    case Mode::Rules:
        args = {"--rules", kDemoRules, "--url", "http://127.0.0.1:1/", "--output", out.path()};
        break;
    case Mode::Project:
        args = {"--project", outside.file(QStringLiteral("p.trwx")), "--rules", kDemoRules,
                "--url", "http://127.0.0.1:1/", "--output", out.path()};
        break;
    case Mode::Download:
        args = {"--download", server.url(QStringLiteral("/f.bin")), "--output", out.path()};
        break;
    }
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"), args);
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), c.exitCode) << said.toStdString();
    if (c.named) {
        EXPECT_TRUE(said.contains(link + QStringLiteral(": it is a symbolic link"))) << said.toStdString();
    }
    if (c.targetExists)
        EXPECT_EQ(outside.read(QStringLiteral("target.txt")), QByteArray("precious"));
    else
        EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedLink,
    ::testing::Values(PlantedCase{"RuleRunLog", Mode::Rules, "trawlex-run.log", true, 2},
                      PlantedCase{"ProjectRunLog", Mode::Project, "trawlex-run.log", false, 2},
                      // The list is replaced through a temporary file of its own
                      // name: the planted one is left alone, the download finishes.
                      PlantedCase{"ListTemporaryFile", Mode::Download, ".trawlex-run.list.new", true, 0, false},
                      PlantedCase{"IndexFile", Mode::Download, "f.bin.tdi", true, 1},
                      PlantedCase{"PartFileToNothing", Mode::Download, "f.bin.tdc", false, 1},
                      PlantedCase{"PartFileToAFile", Mode::Download, "f.bin.tdc", true, 1}),
    [](const ::testing::TestParamInfo<PlantedCase> &p) { return p.param.name; });
