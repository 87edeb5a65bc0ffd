#pragma once
// trawlex-run --project: loads a project saved by the main window (or makes
// one), runs its parse - going on where it stood unless --restart - and its
// downloads as the main window does, and saves the project back when done
// or stopped by SIGINT/SIGTERM. With --schedule it stays and runs the
// project's work whenever the project's schedule comes due. Answers the
// process exit code: 0 done, 1 the project could not be saved, 2 a bad
// command line, project, rule set or output folder, 130 stopped.
//
// trawlex-run --rules runs the same way over a project of its own, kept
// hidden in the output folder (".trawlex-run.trwx", with the sizes of the
// step files at each save): the same command run again after any stop goes
// on where it stood, and the step files lose what was written after the
// last save, since those pages are read again. A run that ends with nothing
// failed removes it, so the next run starts over; --fresh starts over too.
//
// Both kinds are saved at each step's end, when a download's file name is
// chosen, and every AutoSaveInterval seconds (settings.ini, default 30)
// while anything changes.

#include "TyaRunnerOptions.h"

int yRunProject(const TyaRunnerOptions &options);
