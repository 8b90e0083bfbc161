/*
 * Wraps the system calls in loops, since one read or write may handle fewer bytes than asked.
 */
#include "rawio.h"

#include <fcntl.h>
#include <unistd.h>

char rawbuffer[RAW_BUFFER];

bool writeall(int fd, const char *bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readthrough(const std::string &path, char *buffer, std::size_t size) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    ssize_t got;
    while ((got = ::read(in, buffer, size)) > 0) {
    }
    ::close(in);
    // read returns 0 at the end of the file and -1 on an error.
    return got == 0;
}
