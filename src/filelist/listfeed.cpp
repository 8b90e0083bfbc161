#include "filelist/listfeed.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "filelist/listbytes.h"
#include "filelist/listpass.h"
#include "filelist/listspans.h"
#include "platform/contenthash.h"
#include "platform/dostext.h"

namespace {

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

constexpr std::size_t CHUNK = 64;

// Whether the line feed at p[1] ends a line that cannot join a run of plain lines (p[0] and p[2]
// are the bytes around it): a bare line feed, or one before a line that begins as no plain line
// does (a carriage return, 't' or 'T', the box's vertical bar; a further line feed is bare and a
// NUL is unusual).
bool breaksrun(unsigned char before, unsigned char feed, unsigned char after) {
    return (feed == '\n') & ((before != '\r') | (after == '\r') | ((after | 0x20) == 't') |
                             (after == static_cast<unsigned char>(VERTICAL)));
}

// Whether one of the 64 line feeds that may stand at p[1, 65) breaks a run (p[65] is read as
// the byte after them); one step for all of them, as for chunkunusual.
bool chunkbreaks(const unsigned char *p) {
    unsigned char found = 0;
    for (std::size_t i = 0; i < CHUNK; ++i)
        found |= breaksrun(p[i], p[i + 1], p[i + 2]);
    return found != 0;
}

// The first line feed in data[from + 1, to - 1) that breaks a run, or to - 1.
std::size_t firstbreak(const char *data, std::size_t from, std::size_t to) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::size_t at = from + 1;
    while (at + CHUNK + 1 < to && !chunkbreaks(bytes + at - 1))
        at += CHUNK;
    for (; at + 1 < to; ++at)
        if (breaksrun(bytes[at - 1], bytes[at], bytes[at + 1]))
            return at;
    return to - 1;
}

// The end of the whole lines at data[from, to) (usual bytes) that begin as plain lines and end
// with carriage return and line feed: when every step passes plain lines, they go to the output
// as they are, found without looking at each line.
std::size_t plainrunend(const char *data, std::size_t from, std::size_t to) {
    if (to - from < 2 || linekind(std::string_view(data + from, to - from)) == Quiet::no)
        return from;
    std::size_t stop = firstbreak(data, from, to);
    if (stop + 1 < to && data[stop - 1] == '\r')
        return stop + 1; // the line after this one is no plain line
    // A bare line feed, or the end of the bytes: the run ends with the line end before it.
    const void *last = memrchr(data + from, '\n', stop - from);
    return last ? static_cast<std::size_t>(static_cast<const char *>(last) - data) + 1 : from;
}

} // namespace

bool feedlist(TextBlockReader &list, ListPass &pass, FileWriter *out,
              const std::vector<ListSpan> *spans) {
    ListBlocks blocks(list);
    SpanWalk walk(spans);
    bool spansheld = true; // every span looked at had the bytes the read found
    Gate gate = pass.gate();
    std::size_t runfrom = 0; // the lines at data[runfrom, start) go to the output as they are
    // Unusual bytes are looked for only where lines are looked at: data[start, scanned) has been
    // looked through, and `unusual` is the first unusual byte in it, or `scanned`.
    std::size_t unusual = 0, scanned = 0;
    bool atend = !list.isopen(); // no more bytes to read
    bool ended = false;          // a Ctrl-Z ended the text
    auto writerun = [&] {
        if (out && blocks.start > runfrom)
            out->writeraw(std::string_view(blocks.buffer.get() + runfrom, blocks.start - runfrom));
        runfrom = blocks.start;
    };
    auto advance = [&](std::size_t to) {
        blocks.start = to;
        if (unusual < to)
            unusual = scanned = to;
    };
    auto readmore = [&] {
        writerun();
        atend = !blocks.more();
        runfrom = blocks.start;
        unusual = scanned = blocks.start;
    };
    while (!ended && (!out || out->ok())) {
        const char *data = blocks.buffer.get();
        std::uint64_t at = blocks.offset + blocks.start;
        if (const ListSpan *span = walk.passing(at, gate)) {
            // A span that every step hands on: once its bytes are found to be those the read
            // found, its lines go to the output without being looked at. Nothing of it is
            // written or looked at before that, so a span that differs is looked at line by
            // line, as are all after it.
            std::uint64_t length = span->end - at;
            if (blocks.end - blocks.start < length && !atend) {
                readmore(); // keeps the bytes from the span's start on
                continue;
            }
            if (blocks.end - blocks.start >= length &&
                contenthash(std::string_view(data + blocks.start, length)) == span->checksum) {
                advance(blocks.start + static_cast<std::size_t>(length));
                continue;
            }
            walk.drop();
            spansheld = false;
        }
        std::size_t lineend = blocks.lineend();
        if (!lineend && !atend) {
            readmore();
            continue;
        }
        if (!lineend && blocks.start == blocks.end)
            break;
        if (!lineend)
            lineend = blocks.end; // the last line, without a line feed
        if (unusual == scanned && scanned < lineend) {
            // Looked through up to the end of the line's span (a line's end), or of the bytes.
            std::size_t limit = blocks.end;
            if (std::uint64_t spanend = walk.spanend(at); spanend > blocks.offset)
                limit = static_cast<std::size_t>(
                    std::clamp<std::uint64_t>(spanend - blocks.offset, lineend, blocks.end));
            unusual = firstunusual(data, scanned, limit);
            scanned = limit;
        }
        std::string_view raw(data + blocks.start, lineend - blocks.start);
        Quiet kind = passkind(raw);
        bool usual = lineend <= unusual;
        if (usual && kind != Quiet::no && endswithcrlf(raw) &&
            (kind <= gate.quiet || (gate.below && sortsbefore(raw, *gate.below)))) {
            advance(lineend); // joins the run, and so may the lines after it
            if (gate.quiet == Quiet::plain)
                advance(plainrunend(data, lineend, unusual));
            continue;
        }
        writerun();
        advance(lineend);
        runfrom = lineend;
        if (usual) {
            // Read as text, the line ends with its line feed in place of the carriage return.
            if (endswithcrlf(raw)) {
                blocks.buffer[lineend - 2] = '\n';
                raw.remove_suffix(1);
            }
            pass.first().line(raw);
        } else {
            std::string text = dostextof(raw, ended);
            if (text.empty())
                continue;
            pass.first().line(text);
        }
        gate = pass.gate();
    }
    writerun();
    pass.first().end(list.isopen());
    return spansheld;
}

void feedeveryline(TextBlockReader &list, ListPass &pass) {
    bool ended = false;
    eachlistline(list, [&](std::string_view raw, std::uint64_t, bool) {
        if (std::string text = dostextof(raw, ended); !text.empty())
            pass.first().line(text);
        return !ended;
    });
    pass.first().end(list.isopen());
}
