#pragma once
// trawlex-run --cluster URL --job NAME: one worker of a job shared by
// several machines. It is the ordinary rule run with another source and
// sink for its steps' queues: it leases items of every step from the job's
// streams in Redis, lets its own step controllers read them, and hands the
// result lines and the items found of the pages that ended back to the job
// in one atomic script with their acknowledgements (with a database, once
// it has committed their rows). Lines do not go to files here; `--collect`
// writes them. Files found are leased from the job's download stream and
// fetched while the walk goes on (TyaClusterDownloads). Runs on the main
// thread's event loop; exits 0 when the job is done (nothing queued,
// nothing leased), 1 when the job is gone from Redis or Redis stays out of
// reach, 3 when the database fails, 130 on SIGINT/SIGTERM, which leaves the
// job to the other workers (this worker's leases run out).

#include "TyaRunnerOptions.h"

int yClusterWork(const TyaRunnerOptions &options);
