/*
 * Tests the terminals by the bytes they write. Capture supplies the stream, and for the ANSI
 * terminal Model plays the bytes back into a screen of cells, which expectshows compares with the
 * grid that was to be drawn. The fixture keeps one model through a whole test, so a partial redraw
 * is judged on top of what earlier steps left on the screen. The plain terminal is compared byte
 * for byte, once through memory and once through a pseudo-terminal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "config/shownsettings.h"
#include "console/console.h"
#include "driver/run.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "support/shownticks.h"

namespace {

// Collects what a terminal writes, through a memory stream.
class Capture {
  public:
    // The stream stores the address and length at each fflush and at fclose, after the
    // initialisers of buffer and size have run, so both are read only after one of these calls.
    Capture() : out(open_memstream(&buffer, &size)) {}
    // fclose still writes to the buffer, so it comes before free; the buffer of a memory stream is
    // the caller's to release.
    ~Capture() {
        std::fclose(out);
        std::free(buffer);
    }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    std::string text() {
        std::fflush(out);
        // Everything written since the start, not just the new part; update keeps its own offset
        // for that.
        return std::string(buffer, size);
    }
    std::FILE *out;

  private:
    char *buffer = nullptr;
    std::size_t size = 0;
};

// A small model of an ANSI terminal of 80 x 25: cursor placement, colours, clearing and UTF-8
// text, enough to read back what the renderer drew and to notice anything it should not send.
struct Model {
    // One whole UTF-8 character per cell, hence strings.
    std::string glyph[25][80];
    int colour[25][80] = {};     // SGR text colour code of each cell, 0 when never set
    int background[25][80] = {}; // SGR background colour code
    int row = 0, column = 0, fg = 0, bg = 0;
    bool cursorvisible = true;
    int bells = 0, drawn = 0;
    std::string faults; // raw control bytes, writes past the right edge, unknown sequences

    Model() {
        for (auto &line : glyph)
            for (auto &g : line)
                g = " ";
    }

    void feed(const std::string &bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1b) {
                i = sequence(bytes, i);
            } else if (c == '\a') {
                ++bells;
                ++i;
            } else if (c < 0x20 || c == 0x7f) {
                faults += "raw control byte " + std::to_string(c) + "; ";
                ++i;
            } else {
                // The lead byte tells the length: the corner U+2514 is E2 94 94, so 0xE2 gives 3
                // and the three bytes fill one cell.
                std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                put(bytes.substr(i, length));
                i += length;
            }
        }
    }

    void put(const std::string &g) {
        // After the last cell of a row the column rests at 80 without a fault; only a further
        // character is one. The model never wraps, so the renderer has to place the cursor for
        // each new row.
        if (column >= 80) {
            faults += "write past the right edge; ";
            return;
        }
        glyph[row][column] = g;
        colour[row][column] = fg;
        background[row][column] = bg;
        ++column;
        ++drawn;
    }

    // Reads the escape sequence that starts at `i` and gives the index after it. Parameters run up
    // to the first byte from 0x40 to 0x7E, which names the command.
    std::size_t sequence(const std::string &bytes, std::size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            faults += "bare escape; ";
            return i + 1;
        }
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e))
            params += bytes[j++];
        // A sequence cut off by the end of the bytes gets '\0' here and ends up among the unknown
        // ones.
        char final = j < bytes.size() ? bytes[j] : '\0';
        std::vector<int> n;
        std::string digits;
        // The added semicolon closes the last parameter, so `n` has at least one entry and n[0]
        // can be read without a check: "25;1" gives 25 and 1, an empty text gives a single 0.
        for (char p : params + ";") {
            if (p == ';') {
                n.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
                digits.clear();
            } else if (p != '?') {
                digits += p;
            }
        }
        if (final == 'H') {
            // Positions count from 1, and a missing or zero one means 1: "25;1" is row 24, column
            // 0 here.
            row = (n[0] ? n[0] : 1) - 1;
            column = (n.size() > 1 && n[1] ? n[1] : 1) - 1;
        } else if (final == 'J' && n[0] == 2) {
            // Only the glyphs are cleared; the colours and the cursor stay as they were.
            for (int r = 0; r < 25; ++r)
                for (int c = 0; c < 80; ++c)
                    glyph[r][c] = " ";
        } else if (final == 'K') {
            for (int c = column; c < 80; ++c)
                glyph[row][c] = " ";
        } else if (final == 'm') {
            // Each colour sequence starts from nothing, so one that names only a text colour
            // leaves bg at 0, which matches no entry of BACKGROUND. Cells pass only if the
            // renderer sends both colours together.
            fg = bg = 0;
            for (int code : n) {
                if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
                    fg = code;
                else if (code >= 40 && code <= 47)
                    bg = code;
            }
        } else if ((final == 'h' || final == 'l') && params == "?25") {
            cursorvisible = final == 'h';
        } else {
            faults += "unknown sequence " + params + final + "; ";
        }
        return j + 1;
    }
};

// The SGR colour codes of the 16 PC text colours.
constexpr int FOREGROUND[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// PC colours have blue in the lowest bit and SGR codes have red there, so the order differs: 1
// (blue) is 44 and 4 (red) is 41.
constexpr int BACKGROUND[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// Compares every cell with the grid. The low four bits of the attribute are the text colour, the
// next three the background, and the top bit is ignored: 0x1F expects 97 on 44. The ASSERTs stop
// at the first wrong cell, because one shifted row would otherwise report a failure for each cell
// after it; they leave only this function, not the test.
void expectshows(const Model &model, const Grid &grid) {
    EXPECT_EQ(model.faults, "");
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const Cell &cell = grid[r][c];
            ASSERT_EQ(model.glyph[r][c], cp437toutf8(cell.ch))
                << "column " << c + 1 << " row " << r + 1;
            ASSERT_EQ(model.colour[r][c], FOREGROUND[cell.attr & 0x0F])
                << "column " << c + 1 << " row " << r + 1;
            ASSERT_EQ(model.background[r][c], BACKGROUND[(cell.attr >> 4) & 7])
                << "column " << c + 1 << " row " << r + 1;
        }
    }
}

TEST(Cp437, GlyphsInUtf8) {
    struct {
        unsigned char byte;
        const char *utf8;
    } cases[] = {
        {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x08, "\u25D8"}, {0x0A, "\u25D9"},
        {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {'A', "A"},       {'~', "~"},
        {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"}, {0xBF, "\u2510"},
        {0xC0, "\u2514"}, {0xC4, "\u2500"}, {0xD9, "\u2518"}, {0xDA, "\u250C"}, {0xDB, "\u2588"},
        {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cp437toutf8(c.byte), c.utf8) << static_cast<int>(c.byte);
}

class AnsiTerminalTest : public testing::Test {
  protected:
    // The order of these members matters: the terminal writes to the stream of `capture`, and
    // `run` uses the clock and the terminal, so each is built after what it needs and destroyed
    // before it.
    Capture capture;
    std::unique_ptr<Terminal> terminal = ansiterminal(capture.out);
    FixedClock clock{DateTime{}};
    ::Run run{clock, *terminal};
    Model model;
    std::size_t seen = 0;

    // Feeds the model what was written since the last call; returns those bytes.
    std::string update() {
        std::string all = capture.text();
        std::string fresh = all.substr(seen);
        seen = all.size();
        model.feed(fresh);
        return fresh;
    }
};

TEST_F(AnsiTerminalTest, DrawsTheLayoutAndEveryChange) {
    setupscreen1(run.console);
    std::string first = update();
    EXPECT_EQ(first.rfind("\x1b[?25l", 0), 0u) << "the cursor is hidden first";
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the first show clears the screen";
    expectshows(model, run.console.screen.cells());
    EXPECT_FALSE(model.cursorvisible);

    run.settings.set(SYSOP, "Jorinde Vasquel");
    setupscreen2(run.console, shownsettings(run.settings));
    update();
    expectshows(model, run.console.screen.cells());

    // Control bytes in a text are shown as glyphs, never sent as they are.
    run.intake.ticks.push_back(namedtick("A.TIC", "A.ZIP", "AREA"));
    run.intake.status = "KNOWN!";
    showtick(run, std::string("Esc \x1b[2J, tab \t, ctrl-Z \x1a, del \x7f, \xE1 \xDB"), 0);
    std::string changes = update();
    // The description holds this same sequence, so the check catches an escape sent raw as well as
    // a needless full redraw.
    EXPECT_EQ(changes.find("\x1b[2J"), std::string::npos);
    expectshows(model, run.console.screen.cells());

    for (int i = 0; i < 8; ++i)
        printactivity(run.console,
                      "\nA text long enough to wrap onto the next row of the Activity box at "
                      "its right edge.");
    update();
    expectshows(model, run.console.screen.cells());
    EXPECT_FALSE(model.cursorvisible);
}

TEST_F(AnsiTerminalTest, RedrawsOnlyChangedCells) {
    setupscreen1(run.console);
    update();
    EXPECT_EQ(model.drawn, 80 * 25);

    // Reset so that the next counts cover one step each; the first show drew all 2000 cells.
    model.drawn = 0;
    refreshscreen(run.console);
    update();
    EXPECT_EQ(model.drawn, 0);

    printactivity(run.console, "\nabc"); // moves the empty box up and writes three cells
    update();
    EXPECT_EQ(model.drawn, 3);
    expectshows(model, run.console.screen.cells());
}

TEST_F(AnsiTerminalTest, BellAndRestore) {
    setupscreen1(run.console);
    update();
    // Unlike the control bytes of a description, \a in an activity text rings the bell.
    printactivity(run.console, "\n\aBeep");
    update();
    EXPECT_EQ(model.bells, 1);

    restoreconsole(run.console);
    // Reads the capture directly and leaves `seen` alone, so the update below still feeds the
    // restore bytes to the model.
    std::string all = capture.text();
    // Colours are reset before the last row is cleared, since many terminals clear with the
    // current background colour.
    std::string restore = "\x1b[0m\x1b[?25h\x1b[25;1H\x1b[K";
    ASSERT_GE(all.size(), restore.size());
    EXPECT_EQ(all.substr(all.size() - restore.size()), restore);
    update();
    EXPECT_TRUE(model.cursorvisible);
    EXPECT_EQ(model.row, 24);
    EXPECT_EQ(model.column, 0);
    for (int c = 0; c < 80; ++c)
        EXPECT_EQ(model.glyph[24][c], " ");
    EXPECT_EQ(model.glyph[23][1], "\u2514") << "the boxes stay on the screen";
    EXPECT_EQ(model.faults, "");
}

TEST(AnsiTerminal, ColoursOfTheSixteenPcColours) {
    for (int background = 0; background < 8; ++background) {
        for (int colour = 0; colour < 16; ++colour) {
            Capture capture;
            auto terminal = ansiterminal(capture.out);
            Grid grid{};
            // Background 4 with colour 14 makes attribute 0x4E, which has to arrive as 41 and 93.
            grid[4][9] = Cell{'x', static_cast<unsigned char>(background << 4 | colour)};
            terminal->show(grid, false, 1, 1);
            Model model;
            model.feed(capture.text());
            EXPECT_EQ(model.colour[4][9], FOREGROUND[colour]) << colour;
            EXPECT_EQ(model.background[4][9], BACKGROUND[background]) << background;
            // A cell left at its default is expected in 37, the code of PC colour 7, not in 30,
            // that of colour 0.
            EXPECT_EQ(model.colour[0][0], 37);
        }
    }
}

TEST(AnsiTerminal, ShowsTheCursorWhereAsked) {
    Capture capture;
    auto terminal = ansiterminal(capture.out);
    Grid grid{};
    // The column comes before the row, both counted from 1: 7, 12 is column 6, row 11 in the
    // model.
    terminal->show(grid, true, 7, 12);
    Model model;
    model.feed(capture.text());
    EXPECT_TRUE(model.cursorvisible);
    EXPECT_EQ(model.row, 11);
    EXPECT_EQ(model.column, 6);
}

TEST(PlainTerminal, WritesTheActivityTextsAsTheyAre) {
    Capture capture;
    auto terminal = plainterminal(capture.out);
    Grid grid{};
    terminal->show(grid, false, 1, 1);
    terminal->activity("\nDate: 09-Mar-05 Time: 14:05:07");
    terminal->bell();
    // As a printf format, "% d" would be taken for a conversion; the text has to come out
    // unchanged.
    terminal->activity("\n100% done\r");
    terminal->restore();
    // Neither show nor bell adds a byte, and the final newline comes from restore.
    EXPECT_EQ(capture.text(), "\nDate: 09-Mar-05 Time: 14:05:07\n100% done\r\n");
}

TEST(PlainTerminal, OnARealTerminalControlBytesAreShownNotObeyed) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::FILE *slave = std::fopen(ptsname(master), "w");
    ASSERT_NE(slave, nullptr);
    struct termios raw;
    tcgetattr(fileno(slave), &raw);
    // Raw mode turns off output processing, which would otherwise make "\r\n" of each "\n" and
    // spoil the comparison.
    cfmakeraw(&raw);
    tcsetattr(fileno(slave), TCSANOW, &raw);
    {
        auto terminal = plainterminal(slave);
        terminal->activity("\n\x1b[2JA.ZIP moving to C:\\In\\\x1b[2JA.ZIP\x07\x9b");
        terminal->restore();
    }
    // Closing flushes what is still buffered, and has to come before the reading: with this side
    // open, read would wait for more instead of failing.
    std::fclose(slave);
    // The terminal may hand the bytes over in pieces; with the other side closed, a read past
    // them fails.
    std::string received;
    char piece[256];
    for (ssize_t got; (got = read(master, piece, sizeof piece)) > 0;)
        received.append(piece, static_cast<std::size_t>(got));
    close(master);
    // Escape, bell and 0x9B, the one-byte form of escape and bracket, each turn into a question
    // mark, while the newline goes through.
    EXPECT_EQ(received, "\n?[2JA.ZIP moving to C:\\In\\?[2JA.ZIP??\n");
}

} // namespace
