/*
 * Draws the full-screen display and passes activity texts on to the logs. Drawing changes the
 * cells of the Screen through a current window, colour and cursor, and refreshscreen then hands
 * the result to the terminal. setupscreen1 paints frames and labels, and setupscreen2 and showtick
 * fill fields at fixed columns between them, so a moved label needs its field moved too.
 * saveconsole has to run before the setup for restoreconsole to bring back the earlier window and
 * colours.
 */
#include "console/console.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/format.h"

namespace {

constexpr int BLACK = 0;
constexpr int LIGHTBLUE = 9;
constexpr int LIGHTCYAN = 11;
constexpr int LIGHTMAGENTA = 13;
constexpr int YELLOW = 14;
constexpr int WHITE = 15;

constexpr int ACTIVITY_PAUSE = 500;
constexpr int TICK_PAUSE = 750;

const char *const NOTICE = " Garvelin v1.00  FidoNet tick file processor";

// Frame lines of the boxes, 78 characters from column 2 to column 79.
std::string topborder() {
    return "\xDA" + std::string(76, '\xC4') + "\xBF";
}
std::string bottomborder() {
    return "\xC0" + std::string(76, '\xC4') + "\xD9";
}
std::string sideline() {
    // The width of 77 right-aligns the second bar behind 76 blanks, which makes 78 characters, as
    // in the borders.
    return format("\xB3%77s", "\xB3");
}

void ringbells(Console &console, int bells) {
    for (int i = 0; i < bells; ++i)
        console.terminal.bell();
}

// Writes a text at the cursor under the writing rules.
void write(Console &console, std::string_view text) {
    ringbells(console, console.screen.cputs(text));
}

// Writes a value into its field, cut at the field's right edge.
void writefield(Console &console, std::string_view text) {
    ringbells(console, console.screen.cputscut(text));
}

// Writes a text at an absolute position of the whole-screen window.
void writeat(Console &console, int column, int row, std::string_view text) {
    console.screen.gotoxy(column, row);
    write(console, text);
}

// Selects a one-row field, clears it and writes its value, cut at the field's edge.
void fillfield(Console &console, int left, int top, int right, int bottom, std::string_view text) {
    // The field's window stays selected afterwards, so whoever draws next must select its own.
    // Clearing first removes the rest of a longer earlier value.
    Screen &screen = console.screen;
    screen.window(left, top, right, bottom);
    screen.clrscr();
    writefield(console, text);
}

void drawbox(Console &console, int top, int bottom) {
    writeat(console, 2, top, topborder());
    for (int row = top + 1; row < bottom; ++row)
        writeat(console, 2, row, sideline());
    writeat(console, 2, bottom, bottomborder());
}

// The lines of a text without their line ends and the blanks that pad them; empty lines are
// left out.
std::vector<std::string_view> textlines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // line becomes empty and is dropped.
        line = line.substr(0, line.find_last_not_of(' ') + 1);
        if (!line.empty())
            lines.push_back(line);
        // Only one end character is removed at a time; the empty piece inside a "\r\n" pair is
        // left out like any other empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

void setupscreen1(Console &console) {
    Screen &screen = console.screen;
    screen.hidecursor();
    // Positions count from the window's corner, so the whole screen must be selected for the
    // absolute ones below.
    screen.window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    screen.textbackground(BLACK);
    screen.clrscr();

    screen.textcolor(LIGHTBLUE);
    writeat(console, 2, 2, topborder());
    writeat(console, 32, 2, " User Settings ");
    // The parts are 16 + 39 + 17 + 6 = 78 characters wide, from column 2 to 79. The colons land in
    // columns 17 and 73, one blank before the fields that setupscreen2 fills from 19 and 75.
    writeat(console, 2, 3, format("\xB3 InBound      :%39sAnnounceFiles   :%6s", " ", "\xB3"));
    writeat(console, 2, 4, format("\xB3 BadTicks     :%39sDeleteTick      :%6s", " ", "\xB3"));
    writeat(console, 2, 5, format("\xB3 Packet type  :%39sMaxNumber       :%6s", " ", "\xB3"));
    writeat(console, 2, 6, format("\xB3 FileAreaDesc :%39sAnnouncePerArea :%6s", " ", "\xB3"));
    writeat(console, 2, 7, format("\xB3 UnknownArea  :%39sPause           :%6s", " ", "\xB3"));
    writeat(console, 2, 8, bottomborder());

    screen.textcolor(YELLOW);
    drawbox(console, 9, 16);
    writeat(console, 34, 9, " Tick Info ");

    screen.textcolor(LIGHTMAGENTA);
    // Thirteen characters from column 4 end at 16, and the 36 more end at 52, which leaves the
    // values to start at 18 and 54 in showtick.
    writeat(console, 4, 10, format("Tick File   :%36s", "Area   :"));
    writeat(console, 4, 11, format("File name   :%36s", "Status :"));
    writeat(console, 4, 12, "Description :");

    screen.textcolor(LIGHTCYAN);
    drawbox(console, 17, 24);
    writeat(console, 35, 17, " Activity ");

    screen.textcolor(WHITE);
    writeat(console, 1, 25, NOTICE);
    refreshscreen(console);
}

// Must follow setupscreen1, which clears the screen and would wipe these values.
void setupscreen2(Console &console, const ShownSettings &settings) {
    Screen &screen = console.screen;
    screen.window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    screen.gotoxy(2, 1);
    screen.textcolor(WHITE);
    // Two parts of exactly 39 characters fill columns 2 to 79; the precision cuts longer texts, so
    // the line cannot wrap.
    write(console, format("%-39.39s%39.39s", settings.sysop.c_str(), settings.address.c_str()));
    for (int i = 0; i < 5; ++i) {
        int row = 3 + i;
        screen.window(19, row, 55, row);
        writefield(console, settings.fields[i][0]);
        screen.window(75, row, 78, row);
        writefield(console, settings.fields[i][1]);
    }
    refreshscreen(console);
}

// A log that cannot be opened does not end the run: the failure is printed, and the isopen tests
// in print and logdetail decide whether later texts are written.
void openlogfile(Console &console, Disk &disk, const std::string &path, bool detailed) {
    console.detailedlog = detailed;
    Result<void> opened = console.logstream.open(disk, path, WriteMode::append, !detailed);
    if (!opened)
        console.print(
            format("\nCannot open log file %s.", path.c_str()),
            format("Cannot open log file %s: %s.", path.c_str(), opened.failure().reason.c_str()),
            Severity::error);
}

void Console::print(std::string_view toscreen, std::string_view detail, Severity severity) {
    screen.textcolor(LIGHTCYAN);
    screen.window(4, 18, 77, 23);
    // Row 6 is the bottom row of this window (18 to 23), so a text that begins with a line feed
    // scrolls the earlier ones up.
    screen.gotoxy(1, 6);
    write(*this, toscreen);
    // The plain log takes the screen text unchanged, line feeds included. With the detailed log
    // on, logdetail does the writing instead, so no text is logged twice.
    if (logging() && logstream.isopen() && !detailedlog) {
        logstream.write(toscreen);
        logstream.flush();
    }
    logdetail(detail.empty() ? toscreen : detail, severity);
    terminal.activity(toscreen);
    // Refreshing comes before the pause, so that the new text can be seen during the wait.
    refreshscreen(*this);
    if (pausing())
        clock.wait(ACTIVITY_PAUSE);
}

void Console::note(std::string_view detail, Severity severity) {
    logdetail(detail, severity);
}

// Each line of the text (the empty ones left out) as a line of the detailed log, after the
// local time, and as a line of the system log.
void Console::logdetail(std::string_view detail, Severity severity) {
    bool tolog = detailedlog && logging() && logstream.isopen();
    if (!tolog && systemlog == nullptr)
        return;
    // Read once, so that all lines of one text carry the same time. The system log gets its lines
    // without this stamp.
    DateTime t = clock.now();
    std::string stamp = format("%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour,
                               t.minute, t.second);
    for (std::string_view line : textlines(detail)) {
        if (tolog) {
            logstream.write(stamp);
            logstream.write(line);
            logstream.write("\n");
        }
        if (systemlog != nullptr)
            systemlog->send(severity, line);
    }
    if (tolog)
        logstream.flush();
}

// The four short fields are cut at their edges, while the description has 60 columns and 4 rows,
// ending just above the frame in row 16.
void Console::showtick(const ShownTick &tick) {
    screen.textcolor(YELLOW);
    fillfield(*this, 54, 11, 77, 11, tick.status);
    fillfield(*this, 18, 10, 30, 10, tick.tickfilename);
    fillfield(*this, 54, 10, 77, 10, tick.areaname);
    fillfield(*this, 18, 11, 30, 11, tick.filename);

    // The description wraps and scrolls inside its field, so that its end stays in view.
    screen.window(18, 12, 77, 15);
    screen.clrscr();
    write(*this, tick.description);
    refreshscreen(*this);
    if (pausing())
        clock.wait(TICK_PAUSE);
}

void refreshscreen(Console &console) {
    const Screen &screen = console.screen;
    const Window &w = screen.activewindow();
    // After a cut value the cursor may stand just past the window's edge.
    int column = std::min(w.left + screen.wherex() - 1, w.right);
    int row = w.top + screen.wherey() - 1;
    console.terminal.show(screen.cells(), screen.iscursorvisible(), column, row);
}

// Keeps only the window and the text attribute; the characters on the screen are not saved.
void saveconsole(Console &console) {
    const Screen &screen = console.screen;
    console.ti.window = screen.activewindow();
    console.ti.attribute = screen.textattr();
}

void restoreconsole(Console &console) {
    Screen &screen = console.screen;
    const SavedConsole &ti = console.ti;
    // The attribute is set before clreol so that the cleared notice row takes the saved colours.
    screen.settextattr(ti.attribute);
    screen.window(ti.window.left, ti.window.top, ti.window.right, ti.window.bottom);
    screen.showcursor();
    // Counted within the restored window, so this is the notice row only if that window covers the
    // whole screen.
    screen.gotoxy(1, 25);
    screen.clreol();
    refreshscreen(console);
    // Comes last, after the final refresh has shown the cleared row and the visible cursor.
    console.terminal.restore();
}
