#pragma once
// trawlex-run --download: fetches plain URLs with the download controller,
// shows a progress line and keeps a list of the run in the output folder
// (".trawlex-run.list") so an interrupted or killed run resumes from its
// part files. Answers the process exit code.

#include "TyaRunnerOptions.h"

int yRunDownloads(const TyaRunnerOptions &options);
