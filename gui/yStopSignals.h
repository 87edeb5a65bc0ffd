#pragma once
// SIGTERM, SIGINT and SIGHUP close the program's windows through the event
// loop, as their close buttons would, and end it, so that destructors run:
// temporary folders go, stopped work is not left half-done. Call once, right
// after the QApplication exists (a signal before the loop runs waits in a
// pipe); the handler itself only writes a byte.

void yQuitOnStopSignals();
