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

// The first NUL or Ctrl-Z in data[from, to), or `to`.
std::size_t firstdropped(const char *data, std::size_t from, std::size_t to) {
    std::size_t found = to;
    for (char c : {'\0', CONTROL_Z})
        if (const void *at = std::memchr(data + from, c, found - from))
            found = static_cast<std::size_t>(static_cast<const char *>(at) - data);
    return found;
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

// A line that can go to the output as the file holds it: it ends with carriage return and line
// feed and holds no other carriage return (nor a NUL or Ctrl-Z, checked by the caller).
bool isplaindostext(std::string_view raw) {
    return raw.size() >= 2 && raw[raw.size() - 2] == '\r' && raw.back() == '\n' &&
           std::memchr(raw.data(), '\r', raw.size() - 2) == nullptr;
}

} // namespace

void feedlist(TextBlockReader &list, ListPass &pass, FileWriter *out) {
    Blocks blocks(list);
    Quiet quiet = pass.quiet();
    std::size_t runfrom = 0;     // the lines at data[runfrom, start) go to the output as they are
    std::size_t dropped = 0;     // the first NUL or Ctrl-Z at or after start, or end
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
            dropped = firstdropped(blocks.buffer.get(), blocks.start, blocks.end);
            continue;
        }
        if (!feed && blocks.start == blocks.end)
            break;
        std::size_t lineend =
            feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - data) + 1
                 : blocks.end;
        std::string_view raw(data + blocks.start, lineend - blocks.start);
        Quiet kind = linekind(raw);
        if (lineend <= dropped && kind != Quiet::no && kind <= quiet && isplaindostext(raw)) {
            blocks.start = lineend; // joins the run
            continue;
        }
        writerun();
        std::string text = dostextof(raw, ended);
        blocks.start = runfrom = lineend;
        if (blocks.start > dropped)
            dropped = firstdropped(data, blocks.start, blocks.end);
        if (!text.empty()) {
            pass.first().line(text);
            quiet = pass.quiet();
        }
    }
    writerun();
    pass.first().end(list.isopen());
}
