#pragma once
// Runs one piece of long work (unpacking an archive, replacing files, a
// blocking request) on a thread of its own and hands its end back to the
// event loop of the thread that owns the job. The work must not touch the
// owner's objects; it fills its own result, which the done handler reads.
// Destroying the job waits for running work, which then ends without its
// done handler.

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class TyaBackgroundJob : public QObject
{
public:
    explicit TyaBackgroundJob(QObject *parent = nullptr);
    ~TyaBackgroundJob() override;

    // Starts work; done runs on the owner's thread once work has returned.
    // Answers false (and runs nothing) while earlier work is still running.
    bool Run(std::function<void()> work, std::function<void()> done);
    bool Running() const { return FThread != nullptr; }
    // Blocks until running work has returned; its done handler is dropped.
    void Wait();

private:
    void Finished(quint64 run);

    std::unique_ptr<QThread> FThread;
    std::function<void()> FDone;
    quint64 FRun = 0;
};
