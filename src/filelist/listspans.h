#pragma once
// Records what a read of an all-files list finds about its lines, a span at a time, and tells a
// pass over the same list which spans all of its steps would hand on as they are.
#include <cstdint>
#include <string_view>
#include <vector>

#include "filelist/filelists.h"
#include "filelist/listpass.h"
#include "platform/contenthash.h"

class SpanRecorder {
  public:
    // Each span holds the lines that begin within `bytes` bytes of the start of its first line.
    explicit SpanRecorder(std::uint64_t bytes) : spanbytes(bytes) {}
    // The next line of the list, as the file holds it (with its line end), the file offset where
    // it begins, and whether it is of usual bytes only (see eachlistline). Inline for the lines
    // that need no more than a glance, most of them continuation lines.
    void line(std::string_view raw, std::uint64_t at, bool usual) {
        if (at >= nextspan)
            startspan(at);
        ListSpan &span = spans.back();
        span.end = at + raw.size();
        bool continuation = raw.size() > 2 && raw[0] == ' ' && raw[2] != HORIZONTAL;
        if (span.plain && !(continuation && usual && raw[raw.size() - 2] == '\r'))
            lookat(span, raw, usual);
    }
    // The bytes of lines given to line(), in order, from file offset `at` on (see eachlistline):
    // they make the spans' checksums.
    void bytes(std::string_view piece, std::uint64_t at);
    // The spans of the lines given, each with the checksum of the bytes given for it.
    std::vector<ListSpan> take();

  private:
    void startspan(std::uint64_t at);
    void lookat(ListSpan &span, std::string_view raw, bool usual);

    std::uint64_t spanbytes;
    std::vector<ListSpan> spans;
    std::uint64_t nextspan = 0; // a line from this offset on begins a new span
    ContentHasher hasher;       // of the bytes of spans[hashing] given so far
    std::size_t hashing = 0;
};

// The length of the spans of a list of `size` bytes.
std::uint64_t spanbytesfor(std::uint64_t size);

// Whether every step of a pass, as `gate` says what they hand on unchanged, hands on every line
// of `span` as it is.
bool passesunchanged(const ListSpan &span, const Gate &gate);

// Walks a pass along the list's spans: where the lines from a file offset on may all go to the
// output as they are.
class SpanWalk {
  public:
    explicit SpanWalk(const std::vector<ListSpan> *s) : spans(s) {}
    // The span that begins at `at` (the start of a line) when steps gated by `gate` hand on every
    // line of it unchanged, as the read found it; none otherwise.
    const ListSpan *passing(std::uint64_t at, const Gate &gate);
    // The end of the span that holds file offset `at`, or none known (0).
    std::uint64_t spanend(std::uint64_t at);
    // Walks on without spans: the list is not what the read found.
    void drop() { spans = nullptr; }

  private:
    // Moves `next` to the first span that does not end at or before `at`.
    void moveto(std::uint64_t at);
    const std::vector<ListSpan> *spans;
    std::size_t next = 0; // the first span that may hold an offset still to come
};
