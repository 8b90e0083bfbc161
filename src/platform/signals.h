#pragma once
// How the process meets signals and the descriptors it was started with.

// To be called first in main, before any file is opened. Opens each of the standard
// descriptors 0, 1 and 2 that is closed on /dev/null, so that no file the run opens later takes
// its number and receives console text. Ignores SIGPIPE (a reader of standard output that went
// away must not end the run; the failed write is ignored) and SIGXFSZ (a write past the file
// size limit then fails with an error that the program reports). Catches SIGINT, SIGTERM and
// SIGHUP: they only ask the run to stop, which it does at its next safe point (stoprequested);
// one that was ignored when the process started (nohup) stays ignored.
// False when /dev/null cannot be opened: the run must not start then.
bool preparestandardprocess();

// The signal that asked the run to stop, or 0 while none has.
int stoprequested();
// The name of a stop signal ("SIGTERM").
const char *signalname(int signal);
// Waits about `milliseconds`, less when a signal arrives meanwhile.
void pausebriefly(int milliseconds);

// Test seam: as if `signal` had arrived (0 forgets it).
void requeststop(int signal);
