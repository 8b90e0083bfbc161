/*
 * Changes the directory against which the whole process resolves relative paths.
 */
#include "platform/workdir.h"

#include <unistd.h>

Result<void> enterdirectory(const std::string &directory) {
    if (::chdir(directory.c_str()) == 0)
        return succeeded();
    return systemfailure();
}
