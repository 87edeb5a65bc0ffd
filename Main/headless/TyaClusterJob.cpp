/*
 * Keeps a parse job in Redis so that several workers can share it, and offers the commands to
 * create it, show its state and collect its results. yClusterInit puts the start URLs into the
 * stream of step 0; the scripts then move pages from step to step, queue the downloads found and
 * store result lines, which yClusterCollect writes to files. All keys of a job begin with
 * Prefix(). The counter "open" ties the parts together: it rises with each page or download queued
 * and falls when one ends for good, so 0 means the job is done.
 */
#include "TyaClusterJob.h"

#include "TyaRunnerOptions.h"

#include "core/items/TyaStringItem.h"
#include "core/output/TyaAppendedFiles.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "shared/TyaIniFile.h"
#include "shared/yTrimText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace yCluster {

// Takes the prefix, the step and then, for each item, its key, a count n and n names and values.
// SADD answers 1 only for a key new to the step, so a page given twice is queued once and counted
// once in "open". The items EncodeItem makes have n = 16, so the next one begins 18 arguments
// further on. Returns how many were new.
const QByteArray kEnqueueScript = R"LUA(
local p, s = ARGV[1], ARGV[2]
local i, queued = 3, 0
while i <= #ARGV do
  local n = tonumber(ARGV[i + 1])
  if redis.call('SADD', p .. 'read:' .. s, ARGV[i]) == 1 then
    redis.call('XADD', p .. 'q:' .. s, '*', unpack(ARGV, i + 2, i + 1 + n))
    redis.call('INCR', p .. 'open')
    queued = queued + 1
  end
  i = i + 2 + n
end
return queued
)LUA";

// Ends a batch of pages in one atomic call, so a page is never acknowledged without its follow-up
// pages, downloads and results. Each block begins with its length. The answer is 0 if the entry
// was no longer pending (all it brought is dropped, so nothing counts twice), 1 if ended, 2 if
// queued again. With a limit of 2, the first and second failure queue the page again and the third
// records it as failed. Lines of one file and header are joined by stripping each JSON array's
// brackets: ["a"] and ["b"] become ["a","b"].
const QByteArray kFinishScript = R"LUA(
local p = ARGV[1]
local answers = {}
local pages, lines, open, failed, retried, found = 0, 0, 0, 0, 0, 0
-- The result lines of all pages, one stream entry per file and header.
local files, order = {}, {}
local i = 2
while i <= #ARGV do
  local last = i + tonumber(ARGV[i])
  local s, id = ARGV[i + 1], ARGV[i + 2]
  local q = p .. 'q:' .. s
  local answer = 0
  if redis.call('XACK', q, 'workers', id) == 1 then
    redis.call('XDEL', q, id)
    answer = 1
    if ARGV[i + 3] == '1' then
      -- Queued again while tries are left (the page stays open), else failed.
      local item = s .. '|' .. ARGV[i + 4]
      local tries = redis.call('HINCRBY', p .. 'tries', item, 1)
      if tries <= tonumber(ARGV[i + 6]) then
        redis.call('XADD', q, '*', 'retry', tries, unpack(ARGV, i + 8, i + 7 + tonumber(ARGV[i + 7])))
        retried = retried + 1
        answer = 2
      else
        redis.call('HSET', p .. 'failed', item, ARGV[i + 5])
        failed = failed + 1
        open = open - 1
      end
    else
      pages = pages + 1
      open = open - 1
      local j = i + 7
      for f = 1, tonumber(ARGV[i + 6]) do
        local key = ARGV[j] .. '\n' .. ARGV[j + 1]
        if not files[key] then
          files[key] = {ARGV[j], ARGV[j + 1]}
          order[#order + 1] = key
        end
        if ARGV[j + 3] ~= '[]' then
          local t = files[key]
          t[#t + 1] = string.sub(ARGV[j + 3], 2, -2)
        end
        lines = lines + tonumber(ARGV[j + 2])
        j = j + 4
      end
      local downloads = tonumber(ARGV[j])
      j = j + 1
      for d = 1, downloads do
        local n = tonumber(ARGV[j + 1])
        if redis.call('HSETNX', p .. 'downloads', ARGV[j], '') == 1 then
          found = found + 1
          if n > 0 then
            redis.call('XADD', p .. 'dl', '*', unpack(ARGV, j + 2, j + 1 + n))
            open = open + 1
          end
        end
        j = j + 2 + n
      end
      local nextStep = ARGV[j]
      j = j + 1
      while j <= last do
        local n = tonumber(ARGV[j + 1])
        if redis.call('SADD', p .. 'read:' .. nextStep, ARGV[j]) == 1 then
          redis.call('XADD', p .. 'q:' .. nextStep, '*', unpack(ARGV, j + 2, j + 1 + n))
          open = open + 1
        end
        j = j + 2 + n
      end
    end
  end
  answers[#answers + 1] = answer
  i = last + 1
end
for _, key in ipairs(order) do
  local t = files[key]
  if #t > 2 then
    redis.call('XADD', p .. 'results', '*', 'file', t[1], 'header', t[2], 'lines', '[' .. table.concat(t, ',', 3) .. ']')
  end
end
for name, n in pairs({pages = pages, results = lines, failed = failed, retried = retried, downloads = found}) do
  if n > 0 then redis.call('HINCRBY', p .. 'counts', name, n) end
end
if open ~= 0 then redis.call('INCRBY', p .. 'open', open) end
return answers
)LUA";

// Ends one download. Only the caller whose XACK counts may record it, so a second report does not
// lower "open" twice. Success replaces the empty value kFinishScript left under the URL. After a
// failure that empty value stays: the URL is not queued again when another page finds it, and
// yClusterCollect leaves it out.
const QByteArray kFetchedScript = R"LUA(
local p, id, url = ARGV[1], ARGV[2], ARGV[3]
if redis.call('XACK', p .. 'dl', 'workers', id) == 0 then return 0 end
redis.call('XDEL', p .. 'dl', id)
if ARGV[4] == '1' then
  redis.call('HSET', p .. 'dlfailed', url, ARGV[5])
  redis.call('HINCRBY', p .. 'counts', 'dlfailed', 1)
else
  redis.call('HSET', p .. 'downloads', url, ARGV[5])
  redis.call('HINCRBY', p .. 'counts', 'fetched', 1)
end
redis.call('DECR', p .. 'open')
return 1
)LUA";

// Moves the end of the given slots to one lease from now, by the clock of the Redis server, so the
// workers' own clocks need not agree. XX changes only slots that still exist: one that ran out and
// was removed does not come back and push the host over its cap.
const QByteArray kHostRenewScript = R"LUA(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local slots, lease = ARGV[1] .. 'hostslots:' .. ARGV[2], tonumber(ARGV[3])
local i = 4
while i <= #ARGV do
  redis.call('ZADD', slots, 'XX', now + lease, ARGV[i])
  i = i + 1
end
redis.call('PEXPIRE', slots, lease)
return 0
)LUA";

// Puts off the next start at a host by at least the given milliseconds, and returns the wait now
// in force. A later time already set wins: with 3000 ms still to go, asking for 1000 leaves 3000,
// asking for 5000 makes it 5000. The key outlives that time by a second and then removes itself.
const QByteArray kHostDeferScript = R"LUA(
local nextKey = ARGV[1] .. 'hostnext:' .. ARGV[2]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local nx = math.max(tonumber(redis.call('GET', nextKey) or '0'), now + tonumber(ARGV[3]))
redis.call('SET', nextKey, nx, 'PX', nx - now + 1000)
return nx - now
)LUA";

// Returns 0 when the slot is taken, otherwise the milliseconds to wait before asking again. With
// cap 2 and two slots held the answer is 5; with a delay of 1000 and the last start 400 ms ago it
// is 600. Run-out slots are removed before counting, and nothing is written for the caller until
// both checks pass, so a refused one does not push the next start back. A cap of 0 or less skips
// the count but still records the slot.
const QByteArray kHostEnterScript = R"LUA(
local slots, nextKey = ARGV[1] .. 'hostslots:' .. ARGV[2], ARGV[1] .. 'hostnext:' .. ARGV[2]
local cap, delay, lease = tonumber(ARGV[3]), tonumber(ARGV[4]), tonumber(ARGV[5])
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
-- The slots of a worker that died run out with their lease.
redis.call('ZREMRANGEBYSCORE', slots, '-inf', now)
if cap > 0 and redis.call('ZCARD', slots) >= cap then return 5 end
local nx = tonumber(redis.call('GET', nextKey) or '0')
if nx > now then return nx - now end
redis.call('ZADD', slots, now + lease, ARGV[6])
redis.call('PEXPIRE', slots, lease)
if delay > 0 then redis.call('SET', nextKey, now + delay, 'PX', delay + 1000) end
return 0
)LUA";

// The job "news" gets "trawlex:job:news:". The closing colon keeps "news" apart from "news2" when
// keys are searched by prefix.
QByteArray Prefix(const QString &job)
{
    return QByteArrayLiteral("trawlex:job:") + job.toUtf8() + ':';
}

// The identity of a page within a step: texts that differ only in case or in trimmed ends are read
// once. The item itself keeps its text as it was.
QByteArray ItemKey(const QString &text)
{
    return yTrimText(text).toLower().toUtf8();
}

// The names must match those DecodeItem looks for. An empty value is sent too, so the list has the
// same 16 entries for every item.
QList<QByteArray> EncodeItem(const TyaStringItem &item)
{
    return {"text", item.Text.toUtf8(), "title", item.Title.toUtf8(), "title2", item.TitleEx.toUtf8(),
            "suppers", item.Suppers.toUtf8(), "source", item.Source.toUtf8(), "sign", QByteArray::number(item.SignIndex),
            "type", QByteArray::number(item.SignType), "size", QByteArray::number(item.ItemSize)};
}

// Names it does not know are passed over, such as the "retry" that kFinishScript puts in front of
// a page queued again. A field that is missing leaves the item's value as it was, and a number
// that cannot be read becomes 0.
void DecodeItem(const TyaRedisReply &fields, TyaStringItem &item)
{
    for (size_t i = 0; i + 1 < fields.Items.size(); i += 2) {
        const QByteArray &name = fields.Items[i].Bytes;
        const QString value = fields.Items[i + 1].ToString();
        if (name == "text")
            item.Text = value;
        else if (name == "title")
            item.Title = value;
        else if (name == "title2")
            item.TitleEx = value;
        else if (name == "suppers")
            item.Suppers = value;
        else if (name == "source")
            item.Source = value;
        else if (name == "sign")
            item.SignIndex = value.toInt();
        else if (name == "type")
            item.SignType = value.toInt();
        else if (name == "size")
            item.ItemSize = value.toDouble();
    }
}

QString WithoutPassword(const QString &url)
{
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:]*):[^/@]*@"));
    static const QRegularExpression first(QStringLiteral("\\?password=[^&]*&?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression later(QStringLiteral("&password=[^&]*"), QRegularExpression::CaseInsensitiveOption);
    QString plain = url;
    plain.replace(userInfo, QStringLiteral("\\1@"));
    // The "&password=" form has to go before the "?password=" form. The other way round,
    // "?password=a&password=b" would turn into "?password=b", which the pattern for "&" no longer
    // finds.
    plain.replace(later, QString());
    plain.replace(first, QStringLiteral("?"));
    // A password that was the only parameter leaves a bare question mark behind.
    if (plain.endsWith(u'?'))
        plain.chop(1);
    return plain;
}

QString SqliteNote()
{
    return QStringLiteral("an SQLite database is a file of one machine: each machine's workers write their own "
                          "(postgresql://... gives the whole job one database)");
}

bool Connect(const TyaRunnerOptions &options, TyaRedisLink &link, QString &error)
{
    TyaRedisAddress address;
    if (!TyaRedisAddress::Parse(options.Cluster, address, error))
        return false;
    // A colon would let one job's keys fall under another's prefix: those of a job "a:b" would
    // begin with "trawlex:job:a:" and go when job "a" is restarted. Checked before any connection
    // is made.
    if (options.Job.contains(u':') || options.Job.contains(u' ') || options.Job.isEmpty()) {
        error = QStringLiteral("--job needs a name without blanks or colons, not \"%1\"").arg(options.Job);
        return false;
    }
    return link.Connect(address, error);
}

} // namespace yCluster

using namespace yCluster;

namespace {

// Returns the exit code so that callers can print and leave in one statement. 2 is the usual code;
// 1 is passed for a job that is not there and for files that cannot be written.
int fail(const QString &text, int code = 2)
{
    std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(text));
    return code;
}

// Addresses from the command line come first, then those of the files in their order, without
// blank lines. Repeated ones stay in the list; kEnqueueScript drops them.
bool readStartUrls(const TyaRunnerOptions &options, QStringList &urls, QString &error)
{
    urls = options.Urls;
    for (const QString &name : options.UrlFiles) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            error = QStringLiteral("cannot read %1").arg(name);
            return false;
        }
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                urls << line;
        }
    }
    // A job without a start page would have nothing open and so show as done from the beginning.
    if (urls.isEmpty()) {
        error = QStringLiteral("--job-init needs start URLs (--url or --urls-file)");
        return false;
    }
    return true;
}

} // namespace

int yClusterInit(const TyaRunnerOptions &o)
{
    // The rule set and the URLs are checked before Redis is reached, so a mistake in them cannot
    // cost an existing job its keys.
    if (o.RuleSet.isEmpty())
        return fail(QStringLiteral("--job-init needs --rules"));
    const QFileInfo rules(o.RuleSet);
    if (!rules.isFile())
        return fail(QStringLiteral("no such rule set: %1").arg(o.RuleSet));
    QStringList urls;
    QString error;
    if (!readStartUrls(o, urls, error))
        return fail(error);
    // The steps as a run builds them (a Depth counts), one queue each.
    TyaCustomCtrlsHelper stepsOf;
    stepsOf.SetRuleFile(rules.absoluteFilePath());
    // The count fixes how many queues are made below and is stored in the job, where
    // yClusterStatus reads it.
    const int steps = stepsOf.Count();
    if (steps == 0)
        return fail(QStringLiteral("the rule set %1 has no steps ([Rules])").arg(o.RuleSet));

    // Every worker opens the job's database itself; a password stays out
    // of Redis (workers take it from ~/.pgpass or PGPASSFILE).
    const QString database = WithoutPassword(o.Database.trimmed());
    if (database != o.Database.trimmed())
        std::printf("The database password is not kept in the job: workers take it from ~/.pgpass or PGPASSFILE\n");
    if (database.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(SqliteNote()));

    TyaRedisLink link;
    if (!Connect(o, link, error))
        return fail(error);
    const QByteArray p = Prefix(o.Job);
    TyaRedisReply reply;
    // "meta" is written last of all, so it stands for a job that was set up completely.
    if (!link.Command({"EXISTS", p + "meta"}, reply, error))
        return fail(error);
    if (reply.Number && !o.Restart)
        return fail(QStringLiteral("the job %1 is in Redis already (--restart drops it first)").arg(o.Job));
    // The old job's keys, found a batch at a time (KEYS would hold the
    // server up for every other job while it walks them all); glob
    // characters in the job's name match only themselves.
    QByteArray pattern;
    // For a job named "a*b" the pattern becomes "trawlex:job:a\*b:*"; only the star added after
    // the loop matches freely.
    for (const char c : p) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '*';
    // Runs without an old "meta" as well: a set-up that broke off earlier may have left queues,
    // and XGROUP CREATE fails on a group that exists. SCAN both starts and ends with cursor 0,
    // hence the test after the body.
    QByteArray cursor = "0";
    do {
        if (!link.Command({"SCAN", cursor, "MATCH", pattern, "COUNT", "1000"}, reply, error))
            return fail(error);
        if (reply.Items.size() < 2)
            break;
        cursor = reply.Items[0].Bytes;
        QList<QByteArray> del{"UNLINK"};
        for (const TyaRedisReply &key : reply.Items[1].Items)
            del << key.Bytes;
        TyaRedisReply gone;
        // A batch may bring no keys although the scan is not over, and UNLINK without a key is an
        // error.
        if (del.size() > 1 && !link.Command(del, gone, error))
            return fail(error);
    } while (cursor != "0");
    // Every step's queue and the downloads' with their group, so that
    // workers find them all.
    QList<QByteArray> queues{p + "dl"};
    for (int s = 0; s < steps; ++s)
        queues << p + "q:" + QByteArray::number(s);
    // Starting the group at 0 lets it deliver whatever is added from now on, even before the first
    // worker reads. MKSTREAM makes the stream, since none exists yet.
    for (const QByteArray &queue : queues)
        if (!link.Command({"XGROUP", "CREATE", queue, kGroup, "0", "MKSTREAM"}, reply, error))
            return fail(error);
    // The start URLs all belong to step 0 and go in with one call, in the layout kEnqueueScript
    // reads: key, count, fields.
    QList<QByteArray> args{p, "0"};
    for (const QString &url : urls) {
        TyaStringItem item;
        item.Text = url;
        const QList<QByteArray> fields = EncodeItem(item);
        args << ItemKey(url) << QByteArray::number(fields.size()) << fields;
    }
    TyaRedisReply queued;
    if (!link.Eval(kEnqueueScript, {}, args, queued, error))
        return fail(error);
    // Written after the queues and the start URLs, so whoever finds the job by its "meta" finds
    // them in place. The rule path is absolute, as workers may run in another folder. The lease is
    // 30000 ms unless the environment sets another.
    const QList<QByteArray> meta{"HSET", p + "meta",
                                 "rules", rules.absoluteFilePath().toUtf8(),
                                 "package", rules.absoluteDir().dirName().toUtf8(),
                                 "steps", QByteArray::number(steps),
                                 "threads", QByteArray::number(o.Threads),
                                 "delay", QByteArray::number(o.DelayMs),
                                 "robots", o.Robots ? "1" : "0",
                                 "retryafter", o.RetryAfter ? "1" : "0",
                                 "header", o.Header ? "1" : "0",
                                 "jsonl", o.JsonLines ? "1" : "0",
                                 "decode", o.DecodeEntities ? "1" : "0",
                                 "nodownloads", o.NoDownloads ? "1" : "0",
                                 "db", database.toUtf8(),
                                 "lease", qgetenv("TRAWLEX_CLUSTER_LEASE_MS").isEmpty()
                                              ? QByteArray("30000") : qgetenv("TRAWLEX_CLUSTER_LEASE_MS")};
    if (!link.Command(meta, reply, error))
        return fail(error);
    // Shows the script's count of new pages, so a URL given twice is counted once.
    std::printf("Job %s: %d steps, %lld start URLs queued in %s\n", qPrintable(o.Job), steps, queued.Number,
                qPrintable(o.Cluster));
    return 0;
}

int yClusterStatus(const TyaRunnerOptions &o)
{
    TyaRedisLink link;
    QString error;
    if (!Connect(o, link, error))
        return fail(error);
    const QByteArray p = Prefix(o.Job);
    TyaRedisReply steps, counts, open, workers, downloads;
    if (!link.Command({"HGET", p + "meta", "steps"}, steps, error))
        return fail(error);
    // Each complete job has this field, so Nil means there is no such job. That ends with code 1,
    // apart from the 2 of a Redis failure.
    if (steps.Type == TyaRedisReply::Nil)
        return fail(QStringLiteral("no job %1 in %2").arg(o.Job, o.Cluster), 1);
    if (!link.Command({"HGETALL", p + "counts"}, counts, error) || !link.Command({"GET", p + "open"}, open, error) ||
        !link.Command({"HLEN", p + "workers"}, workers, error))
        return fail(error);
    // HGETALL answers with names and values in turn. The scripts create a counter when it first
    // rises, so one that is not there stands for 0.
    auto count = [&](const char *name) {
        for (size_t i = 0; i + 1 < counts.Items.size(); i += 2)
            if (counts.Items[i].Bytes == name)
                return counts.Items[i + 1].Bytes.toLongLong();
        return 0LL;
    };
    const long long left = open.Bytes.toLongLong();
    std::printf("Job %s: %s\n", qPrintable(o.Job), left == 0 ? "done" : "running");
    std::printf("pages read %lld, failed %lld, result lines %lld, files found %lld, fetched %lld, failed %lld, "
                "workers seen %lld\n",
                count("pages"), count("failed"), count("results"), count("downloads"), count("fetched"),
                count("dlfailed"), workers.Number);
    if (count("retried") > 0)
        std::printf("failed pages queued again: %lld\n", count("retried"));
    // The pages given up on, with why (the first of them).
    if (count("failed") > 0) {
        TyaRedisReply failed;
        // One call without following the cursor is enough for a sample. COUNT is a hint to Redis,
        // so it can bring more or fewer than 20.
        if (!link.Command({"HSCAN", p + "failed", "0", "COUNT", "20"}, failed, error))
            return fail(error);
        if (failed.Items.size() >= 2)
            for (size_t i = 0; i + 1 < failed.Items[1].Items.size(); i += 2) {
                const QString item = failed.Items[1].Items[i].ToString();
                const qsizetype bar = item.indexOf(u'|');
                std::printf("failed: step %d: %s: %s\n", item.left(bar).toInt() + 1, qPrintable(item.mid(bar + 1)),
                            qPrintable(failed.Items[1].Items[i + 1].ToString()));
            }
    }
    const int n = steps.Bytes.toInt();
    for (int s = 0; s < n; ++s) {
        const QByteArray q = p + "q:" + QByteArray::number(s);
        TyaRedisReply length, read, pending;
        if (!link.Command({"XLEN", q}, length, error) || !link.Command({"SCARD", p + "read:" + QByteArray::number(s)}, read, error) ||
            !link.Command({"XPENDING", q, kGroup}, pending, error))
            return fail(error);
        // The short form of XPENDING begins with the number of leased entries. They stay in the
        // stream until acknowledged, so XLEN counts them too: 10 in the stream with 3 leased
        // leaves 7 waiting.
        const long long leased = pending.Items.empty() ? 0 : pending.Items[0].Number;
        std::printf("step %d: %lld queued in all, %lld waiting, %lld leased\n", s + 1, read.Number,
                    length.Number - leased, leased);
    }
    return 0;
}

// Appends the result lines not yet collected to files in the folder, then writes the list of
// fetched files anew. It only reads from Redis, so it can run while workers are busy and be
// repeated later.
int yClusterCollect(const TyaRunnerOptions &o)
{
    TyaRedisLink link;
    QString error;
    if (!Connect(o, link, error))
        return fail(error);
    const QByteArray p = Prefix(o.Job);
    if (!QDir().mkpath(o.CollectFolder))
        return fail(QStringLiteral("cannot create the folder %1").arg(o.CollectFolder));
    const QDir dir(o.CollectFolder);
    // Where the last collect stopped, so a second one writes only what is new.
    const QString cursorFile = dir.filePath(QStringLiteral(".trawlex-collect"));
    // Lies before every entry of a stream, so a first collect begins at the oldest result.
    QByteArray cursor = "0-0";
    {
        QFile file(cursorFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
            // The cursor counts only for the job it was saved for; with another job in the same
            // folder the collect begins at the start.
            if (parts.size() == 2 && parts[0] == o.Job.toUtf8())
                cursor = parts[1];
        }
    }
    long long lines = 0;
    QString writeError;
    TyaAppendedFiles files;
    for (;;) {
        TyaRedisReply batch;
        // The bracket leaves out the entry at the cursor itself, which has been handled already.
        if (!link.Command({"XRANGE", p + "results", '(' + cursor, "+", "COUNT", "1000"}, batch, error))
            return fail(error);
        // Results that workers add meanwhile are taken along; the loop ends once nothing follows
        // the cursor.
        if (batch.Items.empty())
            break;
        for (const TyaRedisReply &entry : batch.Items) {
            if (entry.Items.size() < 2)
                continue;
            QString file, header;
            QStringList text;
            const TyaRedisReply &fields = entry.Items[1];
            for (size_t i = 0; i + 1 < fields.Items.size(); i += 2) {
                const QByteArray &name = fields.Items[i].Bytes;
                if (name == "file")
                    file = fields.Items[i + 1].ToString();
                else if (name == "header")
                    header = fields.Items[i + 1].ToString();
                else if (name == "lines")
                    for (const QJsonValue &v : QJsonDocument::fromJson(fields.Items[i + 1].Bytes).array())
                        text << v.toString();
            }
            // Results name files of the output folder; nothing from the job
            // lands outside DIR.
            const QString relative = QDir::cleanPath(file);
            // Judged after cleanPath has resolved the inner steps: "a/../b.txt" is "b.txt" and
            // passes, while "a/../../b.txt" is "../b.txt" and is skipped.
            if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String(".."))) {
                std::fprintf(stderr, "trawlex-run: results for \"%s\" skipped: not a file of the output folder\n",
                             qPrintable(file));
            } else if (!files.Append(dir.filePath(relative), text, &writeError, header)) {
                return fail(writeError, 1);
            }
            lines += text.size();
            // Also moves past an entry whose file was skipped, so the next batch does not bring it
            // again.
            cursor = entry.Items[0].Bytes;
        }
    }
    files.Release();
    // The files fetched so far, each with the worker that holds it: URL,
    // worker, file, a line each (tabs: no field holds one).
    QStringList fetched;
    QByteArray scan = "0";
    do {
        TyaRedisReply page;
        if (!link.Command({"HSCAN", p + "downloads", scan, "COUNT", "1000"}, page, error))
            return fail(error);
        if (page.Items.size() < 2)
            break;
        scan = page.Items[0].Bytes;
        const TyaRedisReply &pairs = page.Items[1];
        for (size_t i = 0; i + 1 < pairs.Items.size(); i += 2) {
            const QList<QByteArray> holder = pairs.Items[i + 1].Bytes.split('\t');
            // The value is the worker and the file with a tab between them. A download still under
            // way or failed has an empty value, which splits into one part and is left out.
            if (holder.size() == 2)
                fetched << QString::fromUtf8(pairs.Items[i].Bytes + '\t' + holder[0] + '\t' + holder[1]);
        }
    } while (scan != "0");
    if (!fetched.isEmpty()) {
        // HSCAN returns its pairs in no fixed order; sorting by URL keeps the list comparable from
        // one collect to the next.
        fetched.sort();
        // Holds all files fetched so far, not just the new ones. QSaveFile replaces the old list
        // on commit, so a failed write leaves that one whole.
        QSaveFile list(dir.filePath(QStringLiteral("downloads.tsv")));
        if (!list.open(QIODevice::WriteOnly) || list.write((fetched.join(u'\n') + u'\n').toUtf8()) < 0 || !list.commit())
            return fail(QStringLiteral("cannot write %1").arg(list.fileName()), 1);
    }
    // Saved last, after all results have been appended: a collect that stops earlier does not mark
    // results as collected that it had not written.
    QSaveFile save(cursorFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(o.Job.toUtf8() + ' ' + cursor + '\n') < 0 || !save.commit())
        return fail(QStringLiteral("cannot write %1").arg(cursorFile), 1);
    std::printf("%lld result lines written to %s", lines, qPrintable(o.CollectFolder));
    if (!fetched.isEmpty())
        std::printf(", %lld files fetched listed in downloads.tsv", qlonglong(fetched.size()));
    std::printf("\n");
    return 0;
}
