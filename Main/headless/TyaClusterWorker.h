#pragma once
// trawlex-run --cluster URL --job NAME: one worker of a job shared by
// several machines. It is the ordinary rule run with another source and
// sink for its steps' queues: it leases items of every step from the job's
// streams in Redis, lets its own step controllers read them, and hands each
// page's result lines and the items it found back to the job in one atomic
// script with the page's acknowledgement. Lines do not go to files here;
// `--collect` writes them. Runs on the main thread's event loop; exits 0
// when the job is done (nothing queued, nothing leased), 1 when the job is
// gone from Redis or Redis stays out of reach, 130 on SIGINT/SIGTERM, which
// leaves the job to the other workers (this worker's leases run out).

#include "TyaRunnerOptions.h"

int yClusterWork(const TyaRunnerOptions &options);
