#pragma once
// trawlex-run as a child process of a test: started beside the test binary,
// waited for on the real event loop (the test's own servers keep answering),
// killed when it overstays.

#include "RunTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace runtest {

inline QString runner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run");
}

struct Outcome {
    int code = -1;  // -1: it crashed or overstayed
    QString out;
    QString err;
};

inline Outcome finish(QProcess &process, int ms)
{
    Outcome o;
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, ms)) {
        process.kill();
        process.waitForFinished(5000);
        return o;
    }
    o.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    return o;
}

inline Outcome run(const QStringList &args, int ms = 90000)
{
    QProcess process;
    process.start(runner(), args);
    if (!process.waitForStarted(5000))
        return {};
    return finish(process, ms);
}

} // namespace runtest
