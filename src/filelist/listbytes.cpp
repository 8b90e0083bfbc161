#include "filelist/listbytes.h"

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
    if (end == capacity) { // a line longer than the buffer
        auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity);
        std::memcpy(larger.get(), buffer.get(), end);
        buffer = std::move(larger);
        capacity *= 2;
    }
    std::size_t got = reader.read(buffer.get() + end, capacity - end);
    end += got;
    return got > 0;
}
