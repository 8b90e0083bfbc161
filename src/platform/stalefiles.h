#pragma once
// Hidden temporary files that a run stopped by force (a kill, a power cut) has left behind.
// FileWriter::opentemporary names them ".gv" + process id + "-" + a number of 1 to 6 digits and
// marks them with its owner lock while the run that makes them works.
#include <string>
#include <vector>

#include "platform/disk.h"

// True when `name` is exactly such a temporary name.
bool istemporaryname(const std::string &name);

// Removes the temporary files in the DOS directory `directory` (ending with a separator, or ""
// for the current directory) and gives their DOS paths. Only regular files with a temporary name
// whose maker has ended go (a run of another working directory may be writing the others), in
// name order; a symbolic link is neither followed nor removed.
std::vector<std::string> removetemporaries(const std::string &directory);
// The same for several directories, in their order; their paths are looked up together, so a
// directory that holds many of them is read once to find those that do not exist.
std::vector<std::string> removetemporaries(const std::vector<std::string> &directories);
// The same through the run's Disk, which keeps the listings it reads for the run.
std::vector<std::string> removetemporaries(Disk &disk, const std::vector<std::string> &directories);
