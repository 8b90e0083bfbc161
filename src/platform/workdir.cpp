/*
 * Changes the process's working directory and returns a failure as readable text.
 */
#include "platform/workdir.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

std::string enterdirectory(const std::string &directory) {
    if (::chdir(directory.c_str()) == 0)
        return "";
    return std::strerror(errno);
}
