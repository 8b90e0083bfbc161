#pragma once
// garvelin --check: reads Garvelin.cfg and the file-area list of the current directory as a run
// would, changes nothing, reports what it found on standard output and gives the exit code.
int checkconfiguration();
