#pragma once
// A job shared by several machines, as it lies in Redis: its keys, the
// scripts that change it atomically, and the commands that do not work
// pages (--job-init, --job-status, --collect).
//
// Under "trawlex:job:NAME:":
//   meta        hash: rule set, package, steps, options, lease time, the
//               database every worker also writes to (no password)
//   q:S         stream of step S's items, consumer group "workers": a
//               worker's read leases an entry until it is acknowledged
//   read:S      set of the items ever queued for step S (each read once)
//   open        items queued and not yet acknowledged (0: the job is done)
//   results     stream of result lines: file, header, lines (JSON array)
//   failed      hash: "S|item" -> error (a page given up on)
//   tries       hash: "S|item" -> times it failed
//   counts      hash: pages, failed, results, downloads (files found),
//               fetched, dlfailed
//   dl          stream of the download tasks, group "workers", leased as
//               the pages are
//   downloads   hash: URL -> "" when found, "worker\tfile" once fetched
//   dlfailed    hash: URL -> "worker\terror"
//   workers     hash: worker -> output folder
//   hostslots:H sorted set: the page slots of host H held now (lease ends)
//   hostnext:H  when the next page of host H may start (ms)
//   robots:H    robots.txt of host H as one worker read it ("" for none)
// Results are keyed by item: the page's acknowledgement and its results go
// in one script, and a lease that another worker took over and finished
// gives nothing a second time.

#include "TyaRedisLink.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TyaStringItem;
struct TyaRunnerOptions;

namespace yCluster {

inline constexpr const char *kGroup = "workers";

QByteArray Prefix(const QString &job);
// The set key of an item: its trimmed text, ignoring case (as a step's read list).
QByteArray ItemKey(const QString &text);

// A step item as stream fields and back (the fields that travel between
// machines: the parent link is local to one machine and does not).
QList<QByteArray> EncodeItem(const TyaStringItem &item);
void DecodeItem(const TyaRedisReply &fields, TyaStringItem &item);

// Queues items for a step unless already queued: ARGV prefix, step, then
// per item its key and its field count and fields. Answers the count queued.
extern const QByteArray kEnqueueScript;
// The end of a batch of pages: ARGV prefix, then per page its argument
// count and arguments: step, entry, failed, key, error, then
//   a page read: file count, per file its name, header, line count and
//     lines (a JSON array); download count, per file found its URL, field
//     count and fields (none: listed only); the step it hands on to, per
//     item handed on its key, field count and fields;
//   a failed page: tries allowed, its field count and fields.
// Each page is acknowledged, and only when its lease was still open are
// its results added and what it hands on queued; a failed page is queued
// again while it has tries left. Answers per page 1, 2 when the failed
// page was queued again, or 0 when another worker had finished it already.
// The counters move once a batch.
extern const QByteArray kFinishScript;
// A download's end: acknowledges its lease and, when it was still open,
// records the file with its worker (or the failure). ARGV prefix, entry,
// URL, failed, "worker\tfile" or "worker\terror". Answers 1, or 0 when
// another worker had finished it already.
extern const QByteArray kFetchedScript;
// A busy answer of a host: its next start is pushed to now + ms (never
// earlier than it was) for all workers. ARGV prefix, host, ms.
extern const QByteArray kHostDeferScript;
// Renews slots of a host that downloads hold: ARGV prefix, host, lease
// (ms), tokens.
extern const QByteArray kHostRenewScript;
// A page slot of a host across all workers: ARGV prefix, host, cap, delay,
// now (ms), lease (ms), token. Answers 0 when taken, else ms to wait.
extern const QByteArray kHostEnterScript;

bool Connect(const TyaRunnerOptions &options, TyaRedisLink &link, QString &error);
// A database URL without its password (user:password@, ?password=).
QString WithoutPassword(const QString &url);
// Why an SQLite file does not make one database of a job.
QString SqliteNote();

} // namespace yCluster

int yClusterInit(const TyaRunnerOptions &options);
int yClusterStatus(const TyaRunnerOptions &options);
int yClusterCollect(const TyaRunnerOptions &options);
