#pragma once
// The rows of one query on an SQLite file, for tests that look at what a run
// wrote: every value as text, NULL as nullText. A query that does not
// prepare fails the test unless quiet.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

inline QList<QStringList> sqliteRows(const QString &file, const QString &sql, const QString &nullText = QString(),
                                     bool quiet = false)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                    const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                    row << (value ? QString::fromUtf8(value) : nullText);
                }
                rows << row;
            }
        } else if (!quiet) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << text.constData();
        }
        sqlite3_finalize(statement);
    } else if (!quiet) {
        ADD_FAILURE() << "cannot open " << QFile::encodeName(file).constData();
    }
    sqlite3_close(db);
    return rows;
}
