#include "platform/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/format.h"

namespace {

// PC colour (low three bits: blue, green, red) to ANSI colour (red, green, blue).
constexpr int ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(unsigned char attr) {
    int text = attr & 0x0F;
    int background = (attr >> 4) & 0x07;
    int foreground = text < 8 ? 30 + ANSI_COLOUR[text] : 90 + ANSI_COLOUR[text & 7];
    return format("\x1b[0;%d;%dm", foreground, 40 + ANSI_COLOUR[background]);
}

bool samecell(const Cell &a, const Cell &b) {
    return a.ch == b.ch && a.attr == b.attr;
}

void emit(std::FILE *out, const std::string &bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
}

// Draws the grid on the normal screen of an ANSI terminal, redrawing only changed cells.
class AnsiTerminal : public Terminal {
  public:
    explicit AnsiTerminal(std::FILE *o) : out(o) {}

    void show(const Grid &grid, bool cursorvisible, int column, int row) override {
        std::string bytes;
        if (cursorshown) // never let the cursor jump around while cells are drawn
            bytes += "\x1b[?25l";
        cursorshown = false;
        if (!drawn)
            bytes += "\x1b[0m\x1b[H\x1b[2J";
        int atrow = -1, atcolumn = -1; // where the terminal's cursor stands, when known
        for (int r = 0; r < SCREEN_ROWS; ++r) {
            for (int c = 0; c < SCREEN_COLUMNS; ++c) {
                const Cell &cell = grid[r][c];
                if (drawn && samecell(cell, shown[r][c]))
                    continue;
                if (r != atrow || c != atcolumn)
                    bytes += format("\x1b[%d;%dH", r + 1, c + 1);
                if (cell.attr != pen) {
                    bytes += sgr(cell.attr);
                    pen = cell.attr;
                }
                bytes += cp437toutf8(cell.ch);
                shown[r][c] = cell;
                atrow = r;
                // After the last column the terminal waits to wrap; place the next cell anew.
                atcolumn = c + 1 < SCREEN_COLUMNS ? c + 1 : -1;
            }
        }
        drawn = true;
        if (cursorvisible) {
            bytes += format("\x1b[%d;%dH\x1b[?25h", row, column);
            cursorshown = true;
        }
        emit(out, bytes);
    }

    void activity(std::string_view) override {} // the grid shows it

    void bell() override { emit(out, "\a"); }

    void restore() override {
        emit(out, "\x1b[0m\x1b[?25h\x1b[25;1H\x1b[K");
        pen = -1;
        cursorshown = true;
    }

  private:
    std::FILE *out;
    Grid shown{};
    bool drawn = false;      // the first show clears the screen and draws every cell
    bool cursorshown = true; // as the terminal was found
    int pen = -1;            // attribute last set on the terminal, -1 when unknown
};

// No screen: the activity texts go to the output as they are logged.
class PlainTerminal : public Terminal {
  public:
    PlainTerminal(std::FILE *o, bool onterminal) : out(o), terminal(onterminal) {}
    void show(const Grid &, bool, int, int) override {}
    void activity(std::string_view text) override {
        emit(out, terminal ? withoutcontrolcodes(text) : std::string(text));
    }
    void bell() override {}
    void restore() override { emit(out, "\n"); }

  private:
    // A name from a tick file may hold control bytes; on a terminal (one too small for the
    // screen, or a dumb one) they are shown as "?" rather than obeyed. A pipe or file gets the
    // texts as they are, like the log.
    static std::string withoutcontrolcodes(std::string_view text) {
        std::string shown(text);
        for (char &c : shown) {
            unsigned char byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\n') || (byte >= 0x7F && byte < 0xA0))
                c = '?';
        }
        return shown;
    }

    std::FILE *out;
    bool terminal;
};

bool fullscreenpossible(bool onterminal) {
    if (!onterminal)
        return false;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
        return false;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return false;
    return size.ws_col >= SCREEN_COLUMNS && size.ws_row >= SCREEN_ROWS;
}

} // namespace

std::unique_ptr<Terminal> ansiterminal(std::FILE *out) {
    return std::make_unique<AnsiTerminal>(out);
}

std::unique_ptr<Terminal> plainterminal(std::FILE *out) {
    return std::make_unique<PlainTerminal>(out, isatty(fileno(out)) != 0);
}

std::unique_ptr<Terminal> openterminal() {
    bool onterminal = isatty(STDOUT_FILENO) != 0;
    // The buffering that the C library would choose on the first write, given here so that it
    // does not ask the system again whether the output is a terminal. Every text is flushed as
    // it is emitted.
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, onterminal ? _IOLBF : _IOFBF, sizeof buffer);
    if (fullscreenpossible(onterminal))
        return ansiterminal(stdout);
    return std::make_unique<PlainTerminal>(stdout, onterminal);
}
