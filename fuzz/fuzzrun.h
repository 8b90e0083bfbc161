#pragma once
// What every fuzz target shares: a private scratch directory made once per process, mapped as
// drive C and made the current directory; a fresh Run per input; the input cut into fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/runended.h"
#include "platform/terminal.h"

// Host path of the scratch directory. The first call creates it, maps drive C to it and
// arranges its removal at exit.
const std::string &scratchroot();

// While it lives, the scratch directory is the current directory. (Only while the code under
// test runs: libFuzzer reads its corpus and writes its findings on relative paths.)
class InScratch {
  public:
    InScratch();
    ~InScratch();
    InScratch(const InScratch &) = delete;
    InScratch &operator=(const InScratch &) = delete;

  private:
    std::string previous;
};
// Writes bytes to a file below the scratch directory, creating its directories.
void writefile(const std::string &relative, std::string_view bytes);
// Reads a file below the scratch directory ("" when it is missing).
std::string readfile(const std::string &relative);
// Names of the entries of a directory below the scratch directory, hidden ones included.
std::vector<std::string> entries(const std::string &relative);
// Removes everything below the scratch directory.
void clearscratch();

// A run on the scratch directory with a fixed clock and a terminal that shows nothing.
struct FuzzRun {
    FuzzRun() { scratchroot(); }
    FixedClock clock{DateTime{2026, 12, 22, 10, 11, 12}};
    NullTerminal terminal;
    ::Run run{clock, terminal};
};

// Calls f; a fatal path of the program ends it with endrun, which is a legal outcome.
template <typename F> void endsornot(F f) {
    try {
        f();
    } catch (const RunEnded &) {
    }
}

// The input as `count` lines without their line ends followed by the rest. Fields that the
// input does not reach are empty; `hasrest` tells whether the last line feed was there.
struct Fields {
    std::vector<std::string> lines;
    std::string rest;
    bool hasrest = false;
};
Fields splitfields(const std::uint8_t *data, std::size_t size, std::size_t count);

// A name as the tick reader takes it from a value: NUL bytes and carriage returns dropped (the
// text reader drops them), then blanks, at most `room` characters.
std::string tickname(const std::string &value, std::size_t room);

// A description as the tick reader yields it: no line end, NUL or Ctrl-Z, at most 1023
// characters.
std::string tickdescription(const std::string &text);

// A property the code under test must keep; when it does not, the input is reported as a crash.
void require(bool holds, const char *what);
