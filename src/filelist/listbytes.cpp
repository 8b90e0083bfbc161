#include "filelist/listbytes.h"

#include <algorithm>

namespace {

// Whether data[at] is a byte that DOS text reading would not take as it is: a NUL, a Ctrl-Z or a
// carriage return that is not followed by a line feed (data[to - 1] counts as followed by none).
bool isunusual(const char *data, std::size_t at, std::size_t to) {
    char c = data[at];
    return c == '\0' || c == CONTROL_Z || (c == '\r' && (at + 1 == to || data[at + 1] != '\n'));
}

// Whether the 256 bytes at p hold an unusual one (p[256] is read as the byte after them). One
// step for all of them, without a branch per byte, as such bytes are rare.
constexpr std::size_t CHUNK = 256;
bool chunkunusual(const unsigned char *p) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < CHUNK; ++i)
        found |= (p[i] == 0) | (p[i] == CONTROL_Z) | ((p[i] == '\r') & (p[i + 1] != '\n'));
    return found != 0;
}

} // namespace

std::size_t firstunusual(const char *data, std::size_t from, std::size_t to) {
    std::size_t at = from;
    while (at + CHUNK < to && !chunkunusual(reinterpret_cast<const unsigned char *>(data + at)))
        at += CHUNK;
    for (; at < to; ++at)
        if (isunusual(data, at, to))
            return at;
    return to;
}

bool ListBlocks::more() {
    offset += start;
    std::memmove(buffer.get(), buffer.get() + start, end - start);
    end -= start;
    start = 0;
    // A whole block is read behind the bytes kept (the end of a line, or a span that the pass
    // checks whole), so that the reads, and the writes of what passes as it is, keep their size.
    if (capacity - end < BLOCK_SIZE) {
        std::size_t larger = std::max(2 * capacity, end + BLOCK_SIZE);
        auto grown = std::make_unique_for_overwrite<char[]>(larger);
        std::memcpy(grown.get(), buffer.get(), end);
        buffer = std::move(grown);
        capacity = larger;
    }
    std::size_t got = reader.read(buffer.get() + end, BLOCK_SIZE);
    end += got;
    return got > 0;
}
