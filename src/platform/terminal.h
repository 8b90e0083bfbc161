#pragma once
// The real console behind the virtual 80x25 screen. When standard output is a terminal of at
// least 80x25 the grid is drawn on it with ANSI sequences (normal screen, changed cells only,
// CP437 shown through a Unicode table so no byte reaches the terminal as a control code).
// Otherwise (a pipe, cron, TERM=dumb) nothing is drawn and the activity texts are written to
// standard output as they are.
#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

struct Cell {
    unsigned char ch = ' ';
    unsigned char attr = 0x07; // PC attribute: background << 4 | text colour
};
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;
using Grid = std::array<std::array<Cell, SCREEN_COLUMNS>, SCREEN_ROWS>;

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Draws what changed since the last call; the cursor at 1-based (column, row) when visible.
    virtual void show(const Grid &grid, bool cursorvisible, int column, int row) = 0;
    // An activity text as it is passed to the log.
    virtual void activity(std::string_view text) = 0;
    virtual void bell() = 0;
    // End of the run: colours back, cursor shown in its normal shape and put at column 1 of the
    // bottom row, which is cleared; the plain mode ends its output with one line feed.
    virtual void restore() = 0;
};

// The terminal for this process's standard output: full screen or plain, as above.
std::unique_ptr<Terminal> openterminal();
// The two kinds, writing to `out`.
std::unique_ptr<Terminal> ansiterminal(std::FILE *out);
std::unique_ptr<Terminal> plainterminal(std::FILE *out);

// A terminal that shows nothing, for tests.
class NullTerminal : public Terminal {
  public:
    void show(const Grid &, bool, int, int) override {}
    void activity(std::string_view) override {}
    void bell() override {}
    void restore() override {}
};
