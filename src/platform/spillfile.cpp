/*
 * Appends texts to one logical stream whose first `buffered` bytes are in an unnamed file and the
 * rest in `buffer`. A Place is an offset in that stream, so it stays valid when the buffer is
 * written out. setaside fills the buffer and writebuffer empties it, while bringback compares
 * offsets with `buffered` to choose between file and memory. clear restarts the stream at 0, so
 * Places given before it must not be used afterwards.
 */
#include "platform/spillfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SpillFile::~SpillFile() {
    clear();
}

void SpillFile::clear() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    // A later setaside may try again to make the file.
    unavailable = false;
    buffer.clear();
    buffer.shrink_to_fit();
    buffered = 0;
}

SpillFile::Place SpillFile::setaside(std::string_view text) {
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
    // Each text stays whole on one side of `buffered`. With 65,000 bytes waiting and nothing
    // written yet, 1,000 more would make 66,000, over 65,536, so the buffer is written first and
    // the text gets offset 65,000.
    if (buffer.size() + text.size() > BUFFER_SIZE && !writebuffer())
        return {};
    Place place{buffered + buffer.size(), static_cast<std::uint32_t>(text.size())};
    buffer.append(text);
    return place;
}

// Writes the buffered texts at their places. When they cannot be, they stay in the buffer (the
// texts set aside are never lost) and no more are taken.
bool SpillFile::writebuffer() {
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t wrote = ::pwrite(fd, buffer.data() + done, buffer.size() - done,
                                 static_cast<off_t>(buffered + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of nothing counts as failure too, or the loop might not end. `buffered` has not
        // moved, so even after a partial write the waiting texts are still read from the buffer.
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

Result<void> SpillFile::readat(std::uint64_t offset, char *into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return systemfailure();
        if (got == 0)
            return systemfailure(EIO); // the file is shorter than what was written to it
        done += static_cast<std::size_t>(got);
    }
    return succeeded();
}

Result<std::string> SpillFile::bringback(Place place) const {
    if (place.offset >= buffered)
        return buffer.substr(place.offset - buffered, place.size);
    std::string text(place.size, '\0');
    if (Result<void> read = readat(place.offset, text.data(), text.size()); !read)
        return read.failure();
    return text;
}

Result<std::vector<std::string>> SpillFile::bringback(const std::vector<Place> &places) const {
    // A read takes in the gaps between texts up to this size, and at most a buffer's bytes.
    constexpr std::uint64_t GAP = 4096;
    std::vector<std::string> texts;
    texts.reserve(places.size());
    std::string window;
    for (std::size_t first = 0; first < places.size();) {
        std::uint64_t from = places[first].offset, to = from + places[first].size;
        std::size_t last = first + 1;
        // Testing offset >= to before subtracting keeps the unsigned gap from wrapping; a Place
        // out of order just starts a new read. Texts at 0 (100 bytes) and 300 (50 bytes) leave a
        // gap of 200, so one read of 350 bytes serves both.
        while (last < places.size() && places[last].offset + places[last].size <= buffered &&
               from < buffered && places[last].offset >= to && places[last].offset - to <= GAP &&
               places[last].offset + places[last].size - from <= BUFFER_SIZE) {
            to = places[last].offset + places[last].size;
            ++last;
        }
        if (last == first + 1) {
            Result<std::string> text = bringback(places[first]);
            if (!text)
                return text.failure();
            texts.push_back(std::move(*text));
        } else {
            window.resize(to - from);
            if (Result<void> read = readat(from, window.data(), window.size()); !read)
                return read.failure();
            for (std::size_t i = first; i < last; ++i)
                texts.push_back(window.substr(places[i].offset - from, places[i].size));
        }
        first = last;
    }
    return texts;
}
