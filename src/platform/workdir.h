#pragma once
// The process's working directory.
#include <string>

// Makes the host directory `directory` the current directory. Gives "" on success, else the
// system's reason ("No such file or directory").
std::string enterdirectory(const std::string &directory);
