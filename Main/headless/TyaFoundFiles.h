#pragma once
// The downloads of a rule-set run: files the rules found (output index 0)
// become tasks of a download controller, which starts at the first one.
// Kept apart from the parse side so that the two sets of item types meet
// only through TyaFoundFile.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TyaDownloadController;
class TyaDownloadItem;

struct TyaFoundFile {
    QString Url;
    QString FileName;     // local name; "" lets the download choose
    QString Referer;      // the page it was found on
    QString SaveTo;       // subfolder of the output folder; "" none
    bool CheckExists = true;
};

class TyaFoundFiles
{
public:
    TyaFoundFiles(const QString &outputFolder, int parallel);
    ~TyaFoundFiles();
    TyaFoundFiles(const TyaFoundFiles &) = delete;
    TyaFoundFiles &operator=(const TyaFoundFiles &) = delete;

    // Adds and queues a task; starts downloading when nothing runs. False
    // when the controller refused it (a URL it has already).
    bool Add(const TyaFoundFile &file);
    void Stop();
    // For what every run sets up alike (site logins).
    TyaDownloadController &Controller() { return *FController; }

    int Count() const;
    int Finished() const;
    int Failed() const;
    // Every task has ended.
    bool Idle() const;
    // "url: message" of every task that did not finish.
    QStringList Failures() const;

    // A task ended and now every task has.
    std::function<void()> OnIdle;

private:
    std::unique_ptr<TyaDownloadController> FController;
    QSet<const TyaDownloadItem *> FOwn;  // the tasks of this run
    bool FRunning = false;
};
