#pragma once
// The process's working directory.
#include <string>

#include "platform/result.h"

// Makes the host directory `directory` the current directory; the failure carries the system's
// reason ("No such file or directory").
Result<void> enterdirectory(const std::string &directory);
