#pragma once
// Feeds an all-files list file through a ListPass. Lines that every step would hand on as they
// are go straight to the output, whole runs of them at once, as the file holds them; the others
// go through the steps as DOS text (carriage returns and NUL bytes dropped, a Ctrl-Z ends the
// text).
#include <cstdint>
#include <string_view>
#include <vector>

class FileWriter;
class ListPass;
class TextBlockReader;
struct ListSpan;

// Feeds the list `list` (none when it is not open) through `pass` and ends the pass. The lines
// that go straight to the output are written to `out` as they are (dropped when `out` is null);
// the reading stops early once `out` has failed. `spans`, when given, are what a read of this
// same list found (see SpanRecorder): the spans that every step hands on go to the output
// without their lines being looked at.
void feedlist(TextBlockReader &list, ListPass &pass, FileWriter *out,
              const std::vector<ListSpan> *spans = nullptr);

// Takes the lines of a list as the file holds them.
class ListLineVisitor {
  public:
    virtual ~ListLineVisitor() = default;
    // A line with its line end (the last one may lack it), the file offset where it begins and
    // whether it is of usual bytes only: no NUL, no Ctrl-Z, no carriage return but before the
    // line feed. False stops the reading.
    virtual bool line(std::string_view raw, std::uint64_t at, bool usual) = 0;
};

// Gives every line of the list `list` to `visit`, in order. False when a read failed.
bool eachlistline(TextBlockReader &list, ListLineVisitor &visit);
