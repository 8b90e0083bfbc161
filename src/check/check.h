#pragma once
// `garvelin --check`: reads the configuration and the file-area list as a run would, changes
// nothing, and shows where every setting leads and what is wrong with them.

// Checks Garvelin.cfg and the file-area list of the current directory and writes what it found
// to standard output as plain text; 0 when a run could work, 1 otherwise.
int checkconfiguration();
