#pragma once
// The results of a run written into a database as well as to the CSV files:
// a table per file, a row per CSV line, keyed so that a later run updates
// the rows it sees again (first_seen, last_seen, changed_run) instead of
// adding them twice; finished downloads in the table "downloads".
//
// Rows are handed over on the controlling thread (AddRows, AddDownload) and
// written by an own writer thread in transactions of BatchRows rows or of a
// second, whichever comes first: a kill loses at most the rows not yet
// committed, never part of a row. The first failure ends the writing; the
// run asks Error() and stops. Owned by the run; Finish() before it goes.
// Rows handed over before a Flush() are committed when it returns.

#include "core/output/TyaResultSink.h"

#include <QHash>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TyaDbConnection;

class TyaResultDatabase : public TyaResultSink
{
public:
    // Connects (on the calling thread, so a refusal is known at once) and
    // records the run in "trawlex_runs". relativeTo: the folder a relative
    // sqlite: path is taken in.
    static std::unique_ptr<TyaResultDatabase> Open(const QString &url, const QString &relativeTo, QString *error);
    ~TyaResultDatabase() override;

    void AddRows(TyaResultBatch batch) override;
    // A finished download: its URL, the file and its size; the SHA-256 of
    // the file is worked out on the writer thread.
    void AddDownload(const QString &url, const QString &file, qint64 size);

    // Waits until everything handed over so far is committed (the run saves
    // its state only then, so a rerun reads again what the database lacks).
    // Answers false when anything could not be written.
    bool Flush();
    // Writes everything handed over, records the run's end and ends the
    // writer thread. Answers false when anything could not be written.
    bool Finish();
    // "" while everything was written; else what failed (no password).
    QString Error() const;

    const QString &RunId() const { return FRunId; }
    const QString &MaskedUrl() const { return FMaskedUrl; }
    // Rows committed so far.
    qint64 RowsWritten() const;

    int BatchRows = 1000;  // rows per transaction at most

private:
    struct Download {
        QString Url, File, FoundAt;
        qint64 Size = 0;
    };
    struct Table {
        QSet<QString> Columns;
        QHash<QString, QString> Upserts;  // names and key -> statement
        QStringList Key;                   // the key its unique index holds now
        bool KeyKnown = false;
    };

    TyaResultDatabase() = default;
    void Loop();
    // Batches of one table, names, key and types, in the order they came.
    bool WriteBatch(const std::vector<const TyaResultBatch *> &group, QString *error);
    bool WriteDownload(const Download &download, QString *error);
    bool EnsureTable(const QString &name, const QStringList &columns, const QStringList &key,
                     const QHash<QString, QString> &types, QString *error);
    // Makes the table's unique index the one of key (the upsert's conflict
    // target) and drops the ones of earlier keys; refuses, changing
    // nothing, when rows already in the table share a value of key.
    bool FollowKey(const QString &name, const QStringList &key, QString *error);
    void Fail(const QString &error);

    std::unique_ptr<TyaDbConnection> FConnection;
    QString FRunId;
    QString FMaskedUrl;
    QHash<QString, Table> FTables;  // writer thread only

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FRoom;
    std::deque<TyaResultBatch> FQueue;
    std::deque<Download> FDownloads;
    qint64 FQueuedRows = 0;
    qint64 FRowsWritten = 0;
    bool FStop = false;
    bool FFlush = false;    // commit now, whatever the batch holds
    bool FWriting = false;  // a transaction is on its way
    std::condition_variable FIdle;
    QString FError;
    std::thread FThread;
};
