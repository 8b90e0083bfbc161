#include "filelist/listspans.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "filelist/listbytes.h"
#include "platform/asciicase.h"

namespace {

// Spans are at least this long (or a line longer), and there are at most about MOST_SPANS of them:
// short enough that a pass looks at little more than the lines it changes, long enough that it
// takes few looks and that what is kept of a list stays small.
constexpr std::uint64_t SPAN_BYTES = 8 * 1024;
constexpr std::uint64_t MOST_SPANS = 512;

// Eight bytes from p as one number that orders as the bytes do, with A-Z folded to a-z (all
// eight at once, as this runs for every entry line of a list).
std::uint64_t foldedword(const char *p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::little)
        x = __builtin_bswap64(x);
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    std::uint64_t low = x & (0x7F * ONES); // each byte below 128, so that no sum carries over
    std::uint64_t upper =
        (low + (0x80 - 'A') * ONES) & ~(low + (0x80 - 'Z' - 1) * ONES) & ~x & (0x80 * ONES);
    return x | upper >> 2;
}

// Whether the line `text`, compared ignoring case, is above `highest` (the first bytes of a
// line); a text that begins as `highest` does and is longer is above it.
bool above(std::string_view text, std::string_view highest) {
    std::size_t n = std::min(text.size(), highest.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (std::uint64_t t = foldedword(text.data() + i), h = foldedword(highest.data() + i);
            t != h)
            return t > h;
    for (; i < n; ++i) {
        auto t = static_cast<unsigned char>(lowerascii(text[i]));
        auto h = static_cast<unsigned char>(lowerascii(highest[i]));
        if (t != h)
            return t > h;
    }
    return text.size() > highest.size() && highest.size() < ListSpan::HIGHEST_BYTES;
}

} // namespace

std::uint64_t spanbytesfor(std::uint64_t size) {
    return std::max(SPAN_BYTES, size / MOST_SPANS);
}

void SpanRecorder::startspan(std::uint64_t at) {
    spans.emplace_back();
    nextspan = at + spanbytes;
}

void SpanRecorder::bytes(std::string_view piece, std::uint64_t at) {
    // Every line of the piece has been given, so the spans that hold it are known.
    while (!piece.empty() && hashing < spans.size()) {
        if (at == spans[hashing].end) {
            spans[hashing++].checksum = hasher.take();
            continue;
        }
        std::size_t part = static_cast<std::size_t>(
            std::min<std::uint64_t>(piece.size(), spans[hashing].end - at));
        hasher.add(piece.substr(0, part));
        piece.remove_prefix(part);
        at += part;
    }
}

std::vector<ListSpan> SpanRecorder::take() {
    if (hashing < spans.size())
        spans[hashing].checksum = hasher.take();
    return std::move(spans);
}

void SpanRecorder::lookat(ListSpan &span, std::string_view raw, bool usual) {
    Quiet kind = linekind(raw);
    if (!usual || kind == Quiet::no || !endswithcrlf(raw))
        span.plain = false;
    if (!span.plain || kind == Quiet::continuations)
        return;
    if (raw[0] == ' ' || (raw.size() > 2 && raw[2] == HORIZONTAL)) {
        span.sortable = false; // a border, or what sorts like one
        return;
    }
    std::string_view text = raw.substr(0, raw.size() - 2);
    span.shortest = std::min(span.shortest, text.size());
    if (span.highestlength == 0 || above(text, span.highest())) {
        span.highestlength = std::min(text.size(), ListSpan::HIGHEST_BYTES);
        std::memcpy(span.highestbytes.data(), text.data(), span.highestlength);
    }
}

bool passesunchanged(const ListSpan &span, const Gate &gate) {
    if (!span.plain || gate.quiet == Quiet::no)
        return false;
    if (gate.quiet == Quiet::plain || (span.sortable && span.highestlength == 0))
        return true;
    // Looking for places: every line that is no continuation line must sort before the lowest
    // name looked for. They all do when the highest does, differing from the name within its
    // length, and none of them ends before the name's length.
    const std::string *name = gate.below;
    return span.sortable && name && name->size() <= ListSpan::HIGHEST_BYTES &&
           span.shortest >= name->size() && sortsbefore(span.highest(), *name);
}

void SpanWalk::moveto(std::uint64_t at) {
    while (next < spans->size() && (*spans)[next].end <= at)
        ++next;
}

const ListSpan *SpanWalk::passing(std::uint64_t at, const Gate &gate) {
    if (!spans)
        return nullptr;
    moveto(at);
    if (next < spans->size() && (next == 0 ? 0 : (*spans)[next - 1].end) == at &&
        passesunchanged((*spans)[next], gate))
        return &(*spans)[next];
    return nullptr;
}

std::uint64_t SpanWalk::spanend(std::uint64_t at) {
    if (!spans)
        return 0;
    moveto(at);
    return next < spans->size() ? (*spans)[next].end : 0;
}
