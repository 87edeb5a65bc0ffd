/*
 * Takes result rows and finished downloads into two queues and lets one writer thread store them,
 * a transaction at a time. AddRows and AddDownload fill the queues, Loop empties them through
 * WriteBatch and WriteDownload, and EnsureTable and FollowKey first bring the table, its columns
 * and its unique index into line with the rows. FLock guards the queues, counters, flags and
 * error. The connection has no lock of its own: Open uses it before the thread starts, Loop while
 * it runs, and Finish after joining it. The first failure is kept, empties the queues and ends the
 * thread, and later rows are dropped.
 */
#include "core/output/TyaResultDatabase.h"

#include "core/output/TyaDbConnection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <chrono>

namespace {

// WriteBatch appends its values in this order, so a change here needs the same change there. The
// names are also the ones columnOf keeps free of fields.
const QStringList kMeta = {QStringLiteral("page_url"), QStringLiteral("record"),      QStringLiteral("step"),
                           QStringLiteral("run_id"),   QStringLiteral("found_at"),    QStringLiteral("first_seen"),
                           QStringLiteral("last_seen"), QStringLiteral("changed_run")};

// Rows waiting beyond this make the controlling thread wait for the writer.
constexpr qint64 kMaxQueuedRows = 200000;

// UTC in one fixed format, so that the times, stored as text, also sort by time.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A field named like one of the columns every table has gets a suffix.
QString columnOf(const QString &name)
{
    // Letter case is ignored because SQLite takes "Step" and "step" for one column: a field "Step"
    // becomes "Step_field".
    for (const QString &meta : kMeta)
        if (name.compare(meta, Qt::CaseInsensitive) == 0)
            return name + QStringLiteral("_field");
    return name;
}

QString quoted(const QStringList &names)
{
    QStringList list;
    for (const QString &name : names)
        list << TyaDbConnection::QuoteName(name);
    return list.join(u',');
}

// A file that cannot be read gives a null string, which the PostgreSQL connection stores as NULL;
// the download's row is still written.
QString sha256Of(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Batches whose rows one statement can take.
bool sameShape(const TyaResultBatch &a, const TyaResultBatch &b)
{
    // Step and FoundAt may differ between the two, since they travel as parameters of each row and
    // are not part of the statement.
    return a.Table == b.Table && a.Names == b.Names && a.Key == b.Key && a.Types == b.Types;
}

} // namespace

std::unique_ptr<TyaResultDatabase> TyaResultDatabase::Open(const QString &url, const QString &relativeTo,
                                                           QString *error)
{
    // Where Open gives up early, the destructor's Finish finds no thread to join and returns at
    // once.
    std::unique_ptr<TyaResultDatabase> db(new TyaResultDatabase);
    db->FMaskedUrl = TyaDbConnection::MaskedUrl(url);
    db->FConnection = TyaDbConnection::Open(url, relativeTo, error);
    if (!db->FConnection)
        return nullptr;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // The process id keeps apart two workers that start in the same millisecond.
    db->FRunId = started.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz")) + u'-'
                 + QString::number(QCoreApplication::applicationPid());
    QString failure;
    const QString runs = QStringLiteral("CREATE TABLE IF NOT EXISTS \"trawlex_runs\" (\"run_id\" TEXT PRIMARY KEY, "
                                        "\"started\" TEXT, \"finished\" TEXT)");
    // Of processes making it at the same moment (the workers of one job),
    // the one that lost the race finds it made the second time.
    if ((!db->FConnection->Exec(runs, {}, &failure) && !db->FConnection->Exec(runs, {}, &failure))
        || !db->FConnection->Exec(QStringLiteral("INSERT INTO \"trawlex_runs\" (\"run_id\",\"started\") VALUES (%1,%2)")
                                      .arg(db->FConnection->Marker(1), db->FConnection->Marker(2)),
                                  {db->FRunId, started.toString(Qt::ISODateWithMs)}, &failure)) {
        *error = QStringLiteral("cannot write to the database %1: %2").arg(db->FMaskedUrl, failure);
        return nullptr;
    }
    // Started last: from here on the connection belongs to the writer thread, so Open has to be
    // done with it. The raw pointer holds because Finish joins the thread before the object goes.
    db->FThread = std::thread([raw = db.get()] { raw->Loop(); });
    return db;
}

TyaResultDatabase::~TyaResultDatabase()
{
    // Harmless after an earlier Finish(), as the joined thread is no longer joinable.
    Finish();
}

void TyaResultDatabase::AddRows(TyaResultBatch batch)
{
    if (batch.Rows.empty())
        return;
    std::unique_lock lock(FLock);
    // After a failure or Finish() the rows are dropped without a word; the caller learns of a
    // failure from Error().
    if (!FError.isEmpty() || FStop)
        return;
    // The limit is checked before the batch is added and a batch is not split, so with 199999 rows
    // waiting one more batch of whatever size still goes in. A failure ends the wait too, or the
    // caller would hang on a writer that is gone.
    FRoom.wait(lock, [this] { return FQueuedRows < kMaxQueuedRows || !FError.isEmpty(); });
    FQueuedRows += qint64(batch.Rows.size());
    FQueue.push_back(std::move(batch));
    // Smaller amounts need no wake-up: the writer looks by itself after a second.
    if (FQueuedRows >= BatchRows)
        FWake.notify_one();
}

// A download counts as one queued row but does not wait for room or wake the writer. Its time is
// that of the hand-over, not of the later write.
void TyaResultDatabase::AddDownload(const QString &url, const QString &file, qint64 size)
{
    std::lock_guard lock(FLock);
    if (!FError.isEmpty() || FStop)
        return;
    FDownloads.push_back({url, file, now(), size});
    ++FQueuedRows;
}

bool TyaResultDatabase::Flush()
{
    std::unique_lock lock(FLock);
    if (!FThread.joinable() || FStop)
        return FError.isEmpty();
    // Stays set until the queue is empty, so that the writer starts one transaction after another
    // without waiting a second between them.
    FFlush = true;
    FWake.notify_one();
    // The queue count alone is not enough: Loop lowers it when it takes rows out, before they are
    // committed. FWriting covers that gap.
    FIdle.wait(lock, [this] { return !FError.isEmpty() || (FQueuedRows == 0 && !FWriting); });
    FFlush = false;
    return FError.isEmpty();
}

// Loop leaves only when it finds both queues empty, so setting FStop still lets everything queued
// be written. A run that failed gets no "finished" time in trawlex_runs.
bool TyaResultDatabase::Finish()
{
    {
        std::lock_guard lock(FLock);
        if (!FThread.joinable())
            return FError.isEmpty();
        // The lock ends with this block, since the writer needs it to finish and joining while
        // holding it would never return.
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
    QString failure;
    if (Error().isEmpty()
        && !FConnection->Exec(QStringLiteral("UPDATE \"trawlex_runs\" SET \"finished\"=%1 WHERE \"run_id\"=%2")
                                  .arg(FConnection->Marker(1), FConnection->Marker(2)),
                              {now(), FRunId}, &failure))
        Fail(failure);
    return Error().isEmpty();
}

QString TyaResultDatabase::Error() const
{
    std::lock_guard lock(FLock);
    return FError;
}

qint64 TyaResultDatabase::RowsWritten() const
{
    std::lock_guard lock(FLock);
    return FRowsWritten;
}

// Takes FLock itself, so it must be called without it. Besides keeping the first error it wakes
// both kinds of waiters, AddRows for room and Flush for the end of the writing, as no more commits
// will come to wake them.
void TyaResultDatabase::Fail(const QString &error)
{
    std::lock_guard lock(FLock);
    if (FError.isEmpty())
        FError = QStringLiteral("cannot write to the database %1: %2").arg(FMaskedUrl, error);
    FQueue.clear();
    FDownloads.clear();
    FQueuedRows = 0;
    FWriting = false;
    FRoom.notify_all();
    FIdle.notify_all();
}

void TyaResultDatabase::Loop()
{
    using namespace std::chrono;
    for (;;) {
        std::deque<TyaResultBatch> batches;
        std::deque<Download> downloads;
        {
            std::unique_lock lock(FLock);
            // A batch's worth, or what a second brought.
            FWake.wait_for(lock, seconds(1), [this] { return FStop || FFlush || FQueuedRows >= BatchRows; });
            if (!FError.isEmpty())
                return;
            // One transaction holds at most about BatchRows rows.
            qint64 rows = 0;
            // Whole batches are taken while they fit: with a limit of 1000 and 600, 300 and 200
            // rows waiting, the first two go now and the third next time. rows == 0 lets a batch
            // larger than the limit go alone; otherwise it would block the queue for good.
            while (!FQueue.empty() && (rows == 0 || rows + qint64(FQueue.front().Rows.size()) <= BatchRows)) {
                rows += qint64(FQueue.front().Rows.size());
                batches.push_back(std::move(FQueue.front()));
                FQueue.pop_front();
            }
            // Downloads are all taken at once and do not count towards BatchRows.
            std::swap(downloads, FDownloads);
            FQueuedRows -= rows + qint64(downloads.size());
            FRoom.notify_all();
            // Reached after a quiet second, a flush with nothing left, or the stop. Only here,
            // with nothing left to write, may the thread end.
            if (batches.empty() && downloads.empty()) {
                FIdle.notify_all();
                if (FStop)
                    return;
                continue;
            }
            // Set under the same lock that took the rows out, so that Flush cannot see an empty
            // queue and no writing in between.
            FWriting = true;
        }
        QString error;
        bool ok = FConnection->Exec(FConnection->BeginSql(), {}, &error);
        qint64 rows = 0;
        // Batches of one shape in a row share their statements (many rows
        // per round trip where the database takes them).
        std::vector<const TyaResultBatch *> group;
        // Only neighbours are joined: shapes A A B A make the groups AA, B and A. That keeps the
        // order of arrival, so the latest row for a key has the last word. The pointers stay good
        // because batches is not changed meanwhile.
        for (auto it = batches.cbegin(); ok && it != batches.cend(); ++it) {
            group.push_back(&*it);
            rows += qint64(it->Rows.size());
            const auto next = it + 1;
            if (next != batches.cend() && sameShape(*next, *it))
                continue;
            ok = WriteBatch(group, &error);
            group.clear();
        }
        for (const Download &download : downloads) {
            if (!ok)
                break;
            ok = WriteDownload(download, &error);
            // Downloads count in RowsWritten() as well.
            ++rows;
        }
        // A commit that fails counts like a failed statement, so rows are reported as written only
        // once it succeeded.
        ok = ok && FConnection->Exec(QStringLiteral("COMMIT"), {}, &error);
        if (!ok) {
            QString ignored;
            FConnection->Exec(QStringLiteral("ROLLBACK"), {}, &ignored);
            // Columns added in the transaction are gone again.
            FTables.clear();
            Fail(error);
            return;
        }
        std::lock_guard lock(FLock);
        FRowsWritten += rows;
        FWriting = false;
        // More rows may have come in during the transaction; a waiting Flush is then woken after a
        // later one.
        if (FQueuedRows == 0)
            FIdle.notify_all();
    }
}

bool TyaResultDatabase::EnsureTable(const QString &name, const QStringList &columns, const QStringList &key,
                                    const QHash<QString, QString> &types, QString *error)
{
    // A new name gets an empty entry here, which the next check takes for a table not looked at
    // yet. The reference must not outlive another insert into FTables, which may move the entries.
    Table &table = FTables[name];
    const QString schemaLock = FConnection->SchemaLockSql();
    if (table.Columns.isEmpty()) {
        // Taken before the columns are read, so that no other process holding to the lock makes
        // the table between the look and the CREATE. An empty text means the database needs no
        // such statement.
        if (!schemaLock.isEmpty() && !FConnection->Exec(schemaLock, {}, error))
            return false;
        QStringList existing;
        if (!FConnection->Columns(name, existing, error))
            return false;
        if (existing.isEmpty()) {
            QStringList definitions;
            for (const QString &column : columns)
                definitions << TyaDbConnection::QuoteName(column) + u' ' + FConnection->TypeName(types.value(column));
            for (const QString &meta : kMeta)
                definitions << TyaDbConnection::QuoteName(meta)
                                   + (meta == QLatin1String("record") ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
            // Another run on the same database may have made it meanwhile.
            if (!FConnection->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                                       .arg(TyaDbConnection::QuoteName(name), definitions.join(u',')),
                                   {}, error))
                return false;
            // Read back instead of assumed: if the table was made by someone else, its columns may
            // differ, and the loop below adds the missing fields.
            if (!FConnection->Columns(name, existing, error))
                return false;
        }
        for (const QString &column : std::as_const(existing))
            table.Columns.insert(column);
    }
    // Adds fields that appeared since the table was made; rows already there hold NULL in them. A
    // column that exists keeps its type, whatever types says now.
    for (const QString &column : columns) {
        if (table.Columns.contains(column))
            continue;
        // Asked for again because the columns may have been learned in an earlier transaction,
        // whose lock ended with it.
        if (!schemaLock.isEmpty() && !FConnection->Exec(schemaLock, {}, error))
            return false;
        if (!FConnection->Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(TyaDbConnection::QuoteName(name), TyaDbConnection::QuoteName(column),
                                        FConnection->TypeName(types.value(column))),
                               {}, error))
            return false;
        table.Columns.insert(column);
    }
    // The index is looked at once for each table and again when the key changes. The order of the
    // columns counts: a,b and b,a are two keys.
    if (!table.KeyKnown || table.Key != key) {
        if (!FollowKey(name, key, error))
            return false;
        table.Key = key;
        table.KeyKnown = true;
    }
    return true;
}

bool TyaResultDatabase::FollowKey(const QString &name, const QStringList &key, QString *error)
{
    // The key's unique index makes the upsert's conflict target.
    QString prefix = name + QStringLiteral("_key_");
    // PostgreSQL cuts names at 63 bytes, which would cut off the key's part.
    if (prefix.toUtf8().size() + 16 > 63)
        prefix = QStringLiteral("trawlex_%1_key_").arg(QString::number(qHash(name), 16));
    // The hash in the name tells which key an index is for, without reading its definition. The
    // size check above leaves 16 bytes for the hex digits: a table name of 42 bytes makes 42 + 5 +
    // 16 = 63 and just fits, one of 43 gets the hashed prefix.
    const QString index = prefix + QString::number(qHash(key.join(u'\n')), 16);
    // Only names with the prefix are dropped at the end, so an index made by hand under another
    // name stays.
    QStringList indexes;
    if (!FConnection->Indexes(name, indexes, error))
        return false;
    if (!indexes.contains(index)) {
        // Rows that the new key would make one are never merged: the table
        // keeps its old key and the run stops.
        QStringList grouped;
        QStringList present;
        for (const QString &column : key) {
            grouped << TyaDbConnection::QuoteName(column);
            present << TyaDbConnection::QuoteName(column) + QStringLiteral(" IS NOT NULL");
        }
        // Counts key values, not rows: three rows with "a" and two with "b" give 2. Rows with a
        // NULL in the key are left out, as a unique index takes NULLs as different from each
        // other.
        QStringList clashes;
        if (!FConnection->Values(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1) AS clashes")
                                     .arg(TyaDbConnection::QuoteName(name), present.join(QStringLiteral(" AND ")),
                                          grouped.join(u',')),
                                 {}, clashes, error))
            return false;
        if (clashes.value(0).toLongLong() > 0) {
            *error = QStringLiteral("the table \"%1\" cannot take the key %2: %3 of its values are held by more than one "
                                    "row already, which the new key would merge (the table keeps its old key; remove "
                                    "those rows, or use a new table or the old DatabaseKey)")
                         .arg(name, key.join(QStringLiteral(" + ")), clashes.value(0));
            // Loop rolls the transaction back on this, which also undoes columns EnsureTable has
            // just added.
            return false;
        }
        if (!FConnection->Exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                   .arg(TyaDbConnection::QuoteName(index), TyaDbConnection::QuoteName(name), quoted(key)),
                               {}, error))
            return false;
    }
    // An earlier key's index would refuse rows the new key takes.
    for (const QString &old : std::as_const(indexes))
        if (old != index && old.startsWith(prefix)
            && !FConnection->Exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(TyaDbConnection::QuoteName(old)), {}, error))
            return false;
    return true;
}

bool TyaResultDatabase::WriteBatch(const std::vector<const TyaResultBatch *> &group, QString *error)
{
    // The batches of a group share table, names, key and types, so the first one speaks for all;
    // Step and FoundAt are read from each.
    const TyaResultBatch &batch = *group.front();
    QStringList fields;
    QHash<QString, QString> types;
    for (const QString &name : batch.Names) {
        fields << columnOf(name);
        if (batch.Types.contains(name))
            types.insert(fields.last(), batch.Types.value(name));
    }
    QStringList key;
    // A key name that is also a field means the field, under its changed name; otherwise it is
    // taken as it stands. So "page_url" is the common column unless the rows bring a field of that
    // name, which makes it "page_url_field".
    for (const QString &name : batch.Key)
        key << (batch.Names.contains(name) ? columnOf(name) : name);
    if (!EnsureTable(batch.Table, fields, key, types, error))
        return false;

    // Fetched only after EnsureTable, which may insert into FTables. statementFor holds on to this
    // reference, so nothing may be inserted there until the batch is done.
    Table &table = FTables[batch.Table];
    const QString signature = fields.join(u'\n') + QStringLiteral("\nkey\n") + key.join(u'\n');
    const QStringList all = fields + kMeta;
    // The statement for rows rows at once, made once per shape.
    auto statementFor = [&](int rows) {
        const QString shape = signature + QStringLiteral("\nrows ") + QString::number(rows);
        QString sql = table.Upserts.value(shape);
        if (!sql.isEmpty())
            return sql;
        QStringList tuples;
        for (int r = 0; r < rows; ++r) {
            QStringList markers;
            // Markers run on through the rows: with 12 columns the second row (r = 1) takes 13 to
            // 24.
            for (int i = 1; i <= all.size(); ++i)
                markers << FConnection->Marker(r * int(all.size()) + i);
            tuples << u'(' + markers.join(u',') + u')';
        }
        const QString target = TyaDbConnection::QuoteName(batch.Table);
        QStringList sets;
        QStringList changes;
        // Fields, page_url and record all take the new value, but only fields count as a change.
        // Key columns are skipped, being equal already. IS DISTINCT FROM also compares NULLs: NULL
        // to "5" is a change, NULL to NULL is none.
        for (const QString &column : fields + QStringList{QStringLiteral("page_url"), QStringLiteral("record")}) {
            if (key.contains(column))
                continue;
            const QString name = TyaDbConnection::QuoteName(column);
            sets << name + QStringLiteral("=excluded.") + name;
            if (fields.contains(column))
                changes << target + u'.' + name + QStringLiteral(" IS DISTINCT FROM excluded.") + name;
        }
        // Renewed at each sighting, changed or not. first_seen is left out, so it keeps the time
        // of the insert.
        for (const char *column : {"step", "run_id", "found_at", "last_seen"})
            sets << QStringLiteral("\"%1\"=excluded.\"%1\"").arg(QLatin1String(column));
        // If a later run finds another price, changed_run becomes that run's id; if all fields are
        // the same it keeps the older id while last_seen moves on. Where the key covers all fields
        // nothing can change, and the old value is kept.
        sets << QStringLiteral("\"changed_run\"=")
                    + (changes.isEmpty() ? target + QStringLiteral(".\"changed_run\"")
                                         : QStringLiteral("CASE WHEN %1 THEN excluded.\"changed_run\" ELSE %2.\"changed_run\" END")
                                               .arg(changes.join(QStringLiteral(" OR ")), target));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (%4) DO UPDATE SET %5")
                  .arg(target, quoted(all), tuples.join(u','), quoted(key), sets.join(u','));
        table.Upserts.insert(shape, sql);
        return sql;
    };

    QList<int> keyAt;  // where each key column sits in a row's parameters
    for (const QString &column : key)
        keyAt << int(all.indexOf(column));
    const int most = std::max(1, FConnection->RowsPerStatement(int(all.size())));
    QStringList params;
    QSet<QString> keys;  // of the rows in params
    int pending = 0;
    // Sends the rows gathered so far: the largest shape that fits, then
    // halves, so that a few statement shapes serve every count.
    auto send = [&]() {
        int done = 0;
        while (done < pending) {
            int rows = std::min(most, pending - done);
            // Clearing the lowest set bit until one is left gives the largest power of two that
            // fits: with a limit of 500, 437 rows go as 256, 128, 32, 16, 4 and 1. Each size keeps
            // its own cached statement.
            if (rows < most)
                while (rows & (rows - 1))
                    rows &= rows - 1;
            const QStringList part = params.mid(qsizetype(done) * all.size(), qsizetype(rows) * all.size());
            if (!FConnection->Exec(statementFor(rows), part, error))
                return false;
            done += rows;
        }
        params.clear();
        keys.clear();
        pending = 0;
        return true;
    };
    QStringList row;
    for (const TyaResultBatch *rows : group) {
        for (const TyaResultRow &result : rows->Rows) {
            row.clear();
            for (int i = 0; i < fields.size(); ++i) {
                // A row with fewer values than names is filled up with empty text. Text columns
                // get '' and not NULL, since NULLs in a key would not conflict and the row would
                // be inserted anew by each run.
                QString value = result.Values.value(i, QStringLiteral(""));
                // A typed column takes no empty text: no value is NULL.
                if (types.contains(fields[i]) && value.trimmed().isEmpty())
                    value = QString();
                else if (value.isNull())
                    value = QStringLiteral("");
                row << value;
            }
            // In the order of kMeta. FoundAt serves found_at, first_seen and last_seen, and the
            // run id serves run_id and changed_run; the upsert decides which of them replace what
            // an existing row holds.
            row << (result.PageUrl.isNull() ? QStringLiteral("") : result.PageUrl) << QString::number(result.Record)
                << rows->Step << FRunId << rows->FoundAt << rows->FoundAt << rows->FoundAt << FRunId;
            // One statement may touch a key once only: a row seen again in the
            // same batch goes in a later statement and updates the first.
            QString rowKey;
            // The zero character closes each part, so that "ab","c" and "a","bc" do not look like
            // the same key.
            for (int at : std::as_const(keyAt))
                rowKey += (at >= 0 ? row[at] : QString()) + QChar(0);
            // Sent before the new row is added: for the keys k1, k2, k1 the first two go together
            // and the third follows in a statement of its own.
            if ((keys.contains(rowKey) || pending == most) && !send())
                return false;
            keys.insert(rowKey);
            params << row;
            ++pending;
        }
    }
    // Sends what is left; with no rows pending this answers true without a statement.
    return send();
}

bool TyaResultDatabase::WriteDownload(const Download &download, QString *error)
{
    static const QStringList columns = {QStringLiteral("url"),    QStringLiteral("file"),
                                        QStringLiteral("size"),   QStringLiteral("sha256"),
                                        QStringLiteral("finished_at"), QStringLiteral("run_id")};
    // The entry in FTables marks the table as made, so this runs once and again only if a rollback
    // has cleared the entries.
    if (!FTables.contains(QStringLiteral("downloads"))) {
        const QString schemaLock = FConnection->SchemaLockSql();
        if (!schemaLock.isEmpty() && !FConnection->Exec(schemaLock, {}, error))
            return false;
        if (!FConnection->Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"downloads\" (\"url\" TEXT PRIMARY KEY, "
                                              "\"file\" TEXT, \"size\" BIGINT, \"sha256\" TEXT, \"finished_at\" TEXT, "
                                              "\"run_id\" TEXT)"),
                               {}, error))
            return false;
        FTables[QStringLiteral("downloads")].Columns = QSet<QString>(columns.begin(), columns.end());
    }
    QStringList markers;
    for (int i = 1; i <= columns.size(); ++i)
        markers << FConnection->Marker(i);
    const QString sql = QStringLiteral("INSERT INTO \"downloads\" (%1) VALUES (%2) ON CONFLICT (\"url\") DO UPDATE SET "
                                       "\"file\"=excluded.\"file\",\"size\"=excluded.\"size\",\"sha256\"=excluded.\"sha256\","
                                       "\"finished_at\"=excluded.\"finished_at\",\"run_id\"=excluded.\"run_id\"")
                            .arg(quoted(columns), markers.join(u','));
    // The values follow the order of columns. The file is hashed now, as it is on disk at this
    // moment, while the size is the one handed over. A URL downloaded again replaces its earlier
    // row.
    return FConnection->Exec(sql, {download.Url, download.File, QString::number(download.Size), sha256Of(download.File),
                                   download.FoundAt, FRunId},
                             error);
}
