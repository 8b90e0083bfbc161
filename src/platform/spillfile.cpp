#include "platform/spillfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SpillFile::~SpillFile() {
    if (fd >= 0)
        ::close(fd);
}

SpillFile::Place SpillFile::put(std::string_view text) {
    if (text.empty() || text.size() > BUFFER_SIZE || unavailable)
        return {};
    if (fd < 0) {
        fd = disk.openunnamedfile("", O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            unavailable = true;
            return {};
        }
        buffer.reserve(BUFFER_SIZE);
    }
    if (buffer.size() + text.size() > BUFFER_SIZE && !writeout())
        return {};
    Place place{buffered + buffer.size(), static_cast<std::uint32_t>(text.size())};
    buffer.append(text);
    return place;
}

// Writes the buffered texts at their places. When they cannot be, they stay in the buffer (the
// texts set aside are never lost) and no more are taken.
bool SpillFile::writeout() {
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t wrote = ::pwrite(fd, buffer.data() + done, buffer.size() - done,
                                 static_cast<off_t>(buffered + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            unavailable = true;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffered += buffer.size();
    buffer.clear();
    return true;
}

Result<std::string> SpillFile::get(Place place) const {
    if (place.offset >= buffered)
        return buffer.substr(place.offset - buffered, place.size);
    std::string text(place.size, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t got = ::pread(fd, text.data() + done, text.size() - done,
                              static_cast<off_t>(place.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return systemfailure();
        if (got == 0)
            return systemfailure(EIO); // the file is shorter than what was written to it
        done += static_cast<std::size_t>(got);
    }
    return text;
}
