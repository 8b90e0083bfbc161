#include "filelist/listfeed.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "filelist/listpass.h"
#include "platform/dostext.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 256 * 1024;
constexpr char CONTROL_Z = 26;

// The text of one line of the file as DOS text reads it: its carriage returns and NUL bytes
// dropped, and cut at a Ctrl-Z (then `ended` is set).
std::string dostextof(std::string_view raw, bool &ended) {
    if (std::size_t z = raw.find(CONTROL_Z); z != raw.npos) {
        raw = raw.substr(0, z);
        ended = true;
    }
    std::string text;
    text.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\0')
            text.push_back(c);
    return text;
}

// Whether data[at] is a byte that DOS text reading would not take as it is: a NUL, a Ctrl-Z or a
// carriage return that is not followed by a line feed (data[to - 1] counts as followed by none).
bool isunusual(const char *data, std::size_t at, std::size_t to) {
    char c = data[at];
    return c == '\0' || c == CONTROL_Z || (c == '\r' && (at + 1 == to || data[at + 1] != '\n'));
}

// Whether the 64 bytes at p hold an unusual one (p[64] is read as the byte after them). One
// step for all of them, without a branch per byte, as such bytes are rare.
constexpr std::size_t CHUNK = 64;
bool chunkunusual(const unsigned char *p) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < CHUNK; ++i)
        found |= (p[i] == 0) | (p[i] == CONTROL_Z) | ((p[i] == '\r') & (p[i + 1] != '\n'));
    return found != 0;
}

// The first unusual byte in data[from, to), or `to`.
std::size_t firstunusual(const char *data, std::size_t from, std::size_t to) {
    std::size_t at = from;
    while (at + CHUNK < to && !chunkunusual(reinterpret_cast<const unsigned char *>(data + at)))
        at += CHUNK;
    for (; at < to; ++at)
        if (isunusual(data, at, to))
            return at;
    return to;
}

// The list's bytes, a block at a time, with the unread ones at data[start, end).
class Blocks {
  public:
    explicit Blocks(TextBlockReader &r) : reader(r) {}

    // Keeps data[start, end) and reads more behind it; false at the end of the file.
    bool more() {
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

    TextBlockReader &reader;
    std::size_t capacity = BLOCK_SIZE;
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(BLOCK_SIZE);
    std::size_t start = 0, end = 0;
};

// A line of usual bytes that can go to the output as the file holds it: it ends with carriage
// return and line feed.
bool endswithcrlf(std::string_view raw) {
    return raw.size() >= 2 && raw[raw.size() - 2] == '\r';
}

} // namespace

void feedlist(TextBlockReader &list, ListPass &pass, FileWriter *out) {
    Blocks blocks(list);
    Quiet quiet = pass.quiet();
    std::size_t runfrom = 0;     // the lines at data[runfrom, start) go to the output as they are
    std::size_t unusual = 0;     // the first unusual byte at or after start, or end
    bool atend = !list.isopen(); // no more bytes to read
    bool ended = false;          // a Ctrl-Z ended the text
    auto writerun = [&] {
        if (out && blocks.start > runfrom)
            out->writeraw(std::string_view(blocks.buffer.get() + runfrom, blocks.start - runfrom));
        runfrom = blocks.start;
    };
    while (!ended && (!out || out->ok())) {
        const char *data = blocks.buffer.get();
        const void *feed = std::memchr(data + blocks.start, '\n', blocks.end - blocks.start);
        if (!feed && !atend) {
            writerun();
            atend = !blocks.more();
            runfrom = blocks.start;
            unusual = firstunusual(blocks.buffer.get(), blocks.start, blocks.end);
            continue;
        }
        if (!feed && blocks.start == blocks.end)
            break;
        std::size_t lineend =
            feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - data) + 1
                 : blocks.end;
        std::string_view raw(data + blocks.start, lineend - blocks.start);
        Quiet kind = linekind(raw);
        bool usual = lineend <= unusual;
        if (usual && kind != Quiet::no && kind <= quiet && endswithcrlf(raw)) {
            blocks.start = lineend; // joins the run
            continue;
        }
        writerun();
        blocks.start = runfrom = lineend;
        if (usual) {
            // Read as text, the line ends with its line feed in place of the carriage return.
            if (endswithcrlf(raw)) {
                blocks.buffer[lineend - 2] = '\n';
                raw.remove_suffix(1);
            }
            pass.first().line(raw);
        } else {
            std::string text = dostextof(raw, ended);
            unusual = firstunusual(data, blocks.start, blocks.end);
            if (text.empty())
                continue;
            pass.first().line(text);
        }
        quiet = pass.quiet();
    }
    writerun();
    pass.first().end(list.isopen());
}
