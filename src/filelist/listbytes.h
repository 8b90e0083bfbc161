#pragma once
// The bytes of an all-files list as its reads take them: a block at a time, whole lines, and
// which of them DOS text reading would not take as they are.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/dostext.h"

constexpr char CONTROL_Z = 26; // ends DOS text

// Whether a line as the file holds it ends with carriage return and line feed.
inline bool endswithcrlf(std::string_view raw) {
    return raw.size() >= 2 && raw[raw.size() - 2] == '\r' && raw.back() == '\n';
}

// The list's bytes, a block at a time, with the unread ones at buffer[start, end).
class ListBlocks {
  public:
    static constexpr std::size_t BLOCK_SIZE = 256 * 1024;

    explicit ListBlocks(TextBlockReader &r) : reader(r) {}

    // Keeps buffer[start, end) and reads a block behind it; false at the end of the file.
    bool more();
    // The end of the line at buffer[start] (just after its line feed); 0 when no line feed
    // follows in the buffer.
    std::size_t lineend() const {
        const void *feed = std::memchr(buffer.get() + start, '\n', end - start);
        return feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - buffer.get()) + 1
                    : 0;
    }

    TextBlockReader &reader;
    std::size_t capacity = BLOCK_SIZE;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(BLOCK_SIZE);
    std::size_t start = 0, end = 0;
    std::uint64_t offset = 0; // the file offset of buffer[0]
};

// The first byte in data[from, to) that DOS text reading would not take as it is, or `to`: a
// NUL, a Ctrl-Z or a carriage return that is not followed by a line feed (data[to - 1] counts as
// followed by none).
std::size_t firstunusual(const char *data, std::size_t from, std::size_t to);

// Takes no bytes: for the readers of a list that need no more than its lines.
struct NoBytes {
    void operator()(std::string_view, std::uint64_t) const {}
};

// Gives every line of the list `list` to `visit(raw, at, usual)`, in order: the line as the file
// holds it with its line end (the last one may lack it), the file offset where it begins and
// whether it is of usual bytes only. A false from `visit` stops the reading. `visited(bytes, at)`
// gets the bytes of the visited lines, in order, in pieces of whole lines with the file offset of
// each, every piece before the buffer that holds it is filled anew. False when a read failed.
// (A template, so that the look at each line is made in the loop itself.)
template <class Visit, class Visited = NoBytes>
bool eachlistline(TextBlockReader &list, Visit &&visit, Visited &&visited = Visited()) {
    ListBlocks blocks(list);
    std::size_t unusual = 0; // the first unusual byte at or after start, or end
    std::size_t from = 0;    // buffer[from, start) holds lines visited that `visited` has not had
    bool atend = !list.isopen();
    auto handon = [&] {
        if (blocks.start > from)
            visited(std::string_view(blocks.buffer.get() + from, blocks.start - from),
                    blocks.offset + from);
        from = blocks.start;
    };
    for (;;) {
        std::size_t lineend = blocks.lineend();
        if (!lineend && !atend) {
            handon();
            atend = !blocks.more();
            from = blocks.start;
            unusual = firstunusual(blocks.buffer.get(), blocks.start, blocks.end);
            continue;
        }
        if (!lineend && blocks.start == blocks.end)
            break;
        if (!lineend)
            lineend = blocks.end; // the last line, without a line feed
        const char *data = blocks.buffer.get();
        std::string_view raw(data + blocks.start, lineend - blocks.start);
        bool more = visit(raw, blocks.offset + blocks.start, lineend <= unusual);
        blocks.start = lineend;
        if (!more) {
            handon();
            return true;
        }
        if (lineend > unusual)
            unusual = firstunusual(data, lineend, blocks.end);
    }
    handon();
    return !list.failed();
}
