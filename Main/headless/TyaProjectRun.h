#pragma once
// trawlex-run --project: loads a project saved by the main window (or makes
// one), runs its parse - going on where it stood unless --restart - and its
// downloads as the main window does, and saves the project back when done
// or stopped by SIGINT/SIGTERM. With --schedule it stays and runs the
// project's work whenever the project's schedule comes due. Answers the
// process exit code: 0 done, 1 the project could not be saved, 2 a bad
// command line, project, rule set or output folder, 130 stopped.

#include "TyaProjectRunOptions.h"

int yRunProject(const TyaProjectRunOptions &options);
