// The main program killed in the middle of a download: its project, saved as
// it goes, still holds the download with the bytes it had, and the program
// started again on it resumes into the part file and fetches only what was
// missing. The program runs as a process of its own (a copied, portable
// program folder) so that it can be killed.
#include "Main/app/TyaFileController.h"
#include "core/download/TyaDownloadController.h"
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"

#include "NginxFixture.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr qint64 kSize = 48LL * 1024 * 1024;
constexpr qint64 kChunk = 102400;

using runtest::waitFor;

QByteArray randomData()
{
    QByteArray data(kSize, Qt::Uninitialized);
    QRandomGenerator gen(29);
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    return data;
}

qint64 coveredBytes(const QString &indexFile)
{
    TyaDownloadFileIndexList index;
    index.LoadFromFile(indexFile);
    return index.CoveredBytes();
}

// The highest download position the project file records.
qint64 savedPosition(const QString &project)
{
    QFile file(project);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression position(QStringLiteral("position=\"(\\d+)\""));
    qint64 best = -1;
    for (auto it = position.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        best = std::max(best, it.next().captured(1).toLongLong());
    return best;
}

// A project as the window keeps it, for writing and reading the file here.
struct Project {
    TyaDownloadController downloads;
    TyaMainParserController parser;
    TyaScheduleController schedule;
    TyaFileController file;
    QStringList starts, results;

    Project()
    {
        file.StartUrls = TyaProjectLines::Of(&starts);
        file.ResultList = TyaProjectLines::Of(&results);
        file.Attach(parser, downloads);
        file.ScheduleController = &schedule;
    }
};

} // namespace

TEST(WindowKill, ADownloadGoesOnInThePartFileAfterTheProgramIsKilled)
{
    ASSERT_TRUE(NginxFixture::available());
    const QByteArray data = randomData();
    TempDir root, app, out;
    root.write(QStringLiteral("big.bin"), data);
    NginxFixture nginx;
    nginx.setAccessLog(true);
    nginx.setRateLimit(1024 * 1024);  // per connection: the kill comes in the middle
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error().toStdString();

    // A portable copy of the main program with settings of its own.
    const QString program = app.file(QStringLiteral("trawlex"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    app.write(QStringLiteral("trawlex.portable"), QByteArray());
    app.writeText(QStringLiteral("settings.ini"),
                  QStringLiteral("[Default]\nAutoSaveInterval=1\nSaveWindowState=0\nConnectTimeOut=3000\n"
                                 "OutputPath=%1\n").arg(out.path()));
    const QString projectFile = app.file(QStringLiteral("p.trwx"));
    const QString target = out.file(QStringLiteral("big.bin"));
    {
        Project p;
        p.downloads.AddTask(nginx.url(QStringLiteral("/big.bin")), target, ypsNone, QString(), QString(), false);
        ASSERT_TRUE(p.file.SaveToFile(projectFile, false));
    }

    // The window started on the project and a download command given once
    // it shows: the toolbar's Download, then (on the project the killed
    // program saved with its download running) Start Selected on the row.
    QString command = QStringLiteral("actDownload");
    auto startProgram = [&](QProcess &process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TRAWLEX_TRIGGER_ACTION"), command);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {projectFile});
        return process.waitForStarted(10000);
    };
    const QString index = target + QStringLiteral(".tdi");

    QProcess first;
    ASSERT_TRUE(startProgram(first));
    // Killed once a third is stored and the project has saved a position.
    ASSERT_TRUE(waitFor([&] {
        return (coveredBytes(index) >= kSize / 3 && savedPosition(projectFile) > 0) ||
               first.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(first.state(), QProcess::Running) << "ended before the kill";
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));

    const qint64 covered = coveredBytes(index);
    ASSERT_LT(covered, kSize) << "finished before the kill";
    QString error;
    EXPECT_TRUE(TyaFileController::CheckFile(projectFile, error)) << error.toStdString();
    waitFor([] { return false; }, 300);  // nginx writes its log lines
    const qint64 servedBefore = nginx.bodyBytesSent();

    QProcess second;
    command = QStringLiteral("actStartSelected");
    ASSERT_TRUE(startProgram(second));
    const bool done = waitFor([&] {
        return (QFileInfo(target).size() == kSize && !QFileInfo::exists(target + QStringLiteral(".tdc"))) ||
               second.state() == QProcess::NotRunning;
    }, 120000);
    // SIGTERM closes the window as Exit does, saving the project.
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(20000));
    ASSERT_TRUE(done) << coveredBytes(index) << " of " << kSize << " bytes stored (" << covered << " at the kill)";

    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(result.readAll(), QCryptographicHash::Sha256),
              QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("big.bin")});
    // Only the gaps came again, and the chunks that were in flight.
    waitFor([] { return false; }, 300);
    const qint64 servedAgain = nginx.bodyBytesSent() - servedBefore;
    EXPECT_LE(servedAgain, kSize - covered + 16 * kChunk) << servedAgain << " for " << kSize - covered << " missing";

    // The project still has its one download, finished, under its name.
    Project reopened;
    ASSERT_TRUE(reopened.file.LoadFromFile(projectFile));
    ASSERT_EQ(reopened.downloads.DownloadItemCount(), 1);
    EXPECT_EQ(reopened.downloads.Item(0)->State(), ypsFinished);
    EXPECT_EQ(reopened.downloads.Item(0)->FFileName, target);
}
