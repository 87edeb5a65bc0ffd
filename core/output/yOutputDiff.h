#pragma once
// The records two runs wrote, compared file by file: added, removed and
// changed records, a record being matched by its key (the row's URL or
// its first field). Records that only moved are equal. Pure functions
// over texts and folders; any thread.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

enum class TyaDiffKey {
    Url,   // the row's URL: its last field that is an http://, https:// or ftp:// URL, else its first field
    First, // the record's first field
};

struct TyaFileDiff
{
    QString File; // relative to the output folder
    QStringList Added;
    QStringList Removed;
    QList<QPair<QString, QString>> Changed; // old, new

    bool Equal() const { return Added.isEmpty() && Removed.isEmpty() && Changed.isEmpty(); }
    // "products.csv: 1 added, 0 removed, 2 changed"
    QString CountLine() const;
};

// The records of a result file: lines, a line break inside double quotes
// belonging to its record; empty lines left out.
QStringList yOutputRecords(const QString &text);
QString yDiffKeyOf(const QString &record, TyaDiffKey key);
TyaFileDiff yDiffRecords(const QString &file, const QStringList &oldRecords, const QStringList &newRecords,
                         TyaDiffKey key);

// Every result file (*.csv, *.jsonl, results.txt; hidden files and the
// folders of earlier runs left out) found in either folder, by name.
// error: a folder that does not exist.
QList<TyaFileDiff> yDiffOutputFolders(const QString &oldFolder, const QString &newFolder, TyaDiffKey key,
                                      QString &error);
// The records of each file that differs, then a count line for every file.
QString yDiffReport(const QList<TyaFileDiff> &diffs);
