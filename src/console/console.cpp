/*
 * Draws the fixed layout on the virtual screen and copies it to the terminal with refreshscreen.
 * setupscreen1 paints frames and labels before the settings are known, setupscreen2 fills in their
 * values, and printactivity and printtick then update their own boxes. The active window, colour
 * and cursor are shared state that these functions leave changed, so each selects its own before
 * writing. saveconsole has to run before the first drawing, as restoreconsole puts back what it
 * recorded.
 */
#include "console/console.h"

#include <algorithm>
#include <string>

#include "platform/format.h"
#include "run/run.h"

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
    return format("\xB3%77s", "\xB3");
}

// The virtual screen makes no sound itself: its write calls give back the number of bells in the
// text, which are rung here.
void ringbells(Run &run, int bells) {
    for (int i = 0; i < bells; ++i)
        run.terminal.bell();
}

// Writes a text at the cursor under the writing rules.
void write(Run &run, std::string_view text) {
    ringbells(run, run.console.screen.cputs(text));
}

// Writes a value into its field, cut at the field's right edge.
void writefield(Run &run, std::string_view text) {
    ringbells(run, run.console.screen.cputscut(text));
}

// Writes a text at an absolute position of the whole-screen window.
void writeat(Run &run, int column, int row, std::string_view text) {
    run.console.screen.gotoxy(column, row);
    write(run, text);
}

// Selects a one-row field, clears it and writes its value, cut at the field's edge.
void fillfield(Run &run, int left, int top, int right, int bottom, std::string_view text) {
    Screen &screen = run.console.screen;
    screen.window(left, top, right, bottom);
    screen.clrscr();
    writefield(run, text);
}

// Writes whole rows, blanks included, so a box title has to be written after it. Borders on rows 9
// and 16 leave 10 to 15 inside.
void drawbox(Run &run, int top, int bottom) {
    writeat(run, 2, top, topborder());
    for (int row = top + 1; row < bottom; ++row)
        writeat(run, 2, row, sideline());
    writeat(run, 2, bottom, bottomborder());
}

} // namespace

void setupscreen1(Run &run) {
    Screen &screen = run.console.screen;
    screen.hidecursor();
    screen.window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    screen.textbackground(BLACK);
    screen.clrscr();

    screen.textcolor(LIGHTBLUE);
    writeat(run, 2, 2, topborder());
    writeat(run, 32, 2, " User Settings ");
    // Counted from column 2, the first colon falls on column 17, the second on 73 and the frame on
    // 79, which leaves the fields 19 to 55 and 75 to 78 that setupscreen2 fills. Both places must
    // change together.
    writeat(run, 2, 3, format("\xB3 InBound      :%39sAnnounceFiles   :%6s", " ", "\xB3"));
    writeat(run, 2, 4, format("\xB3 BadTicks     :%39sDeleteTick      :%6s", " ", "\xB3"));
    writeat(run, 2, 5, format("\xB3 Packet type  :%39sMaxNumber       :%6s", " ", "\xB3"));
    writeat(run, 2, 6, format("\xB3 FileAreaDesc :%39sAnnouncePerArea :%6s", " ", "\xB3"));
    writeat(run, 2, 7, format("\xB3 UnknownArea  :%39sPause           :%6s", " ", "\xB3"));
    writeat(run, 2, 8, bottomborder());

    screen.textcolor(YELLOW);
    drawbox(run, 9, 16);
    writeat(run, 34, 9, " Tick Info ");

    screen.textcolor(LIGHTMAGENTA);
    writeat(run, 4, 10, format("Tick File   :%36s", "Area   :"));
    writeat(run, 4, 11, format("File name   :%36s", "Status :"));
    writeat(run, 4, 12, "Description :");

    screen.textcolor(LIGHTCYAN);
    drawbox(run, 17, 24);
    writeat(run, 35, 17, " Activity ");

    screen.textcolor(WHITE);
    writeat(run, 1, 25, NOTICE);
    refreshscreen(run);
}

void setupscreen2(Run &run) {
    Screen &screen = run.console.screen;
    screen.window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);
    screen.gotoxy(2, 1);
    screen.textcolor(WHITE);
    // Two halves of 39, each padded and cut, fill columns 2 to 79 whatever the lengths.
    write(run, format("%-39.39s%39.39s", run.setting(SYSOP).c_str(), run.setting(ADDRESS).c_str()));

    std::string packets = run.on(PKT) ? format("%s*.pkt", run.setting(INBOUND).c_str())
                                      : format("%s*.msg", run.setting(MESSAGEBASE).c_str());
    // Follows the labels of setupscreen1 row by row, from row 3 to row 7. The array only points at
    // the texts, so packets has to live until the loop ends.
    const std::string *values[5][2] = {
        {&run.setting(INBOUND), &run.setting(ANNOUNCEFILES)},
        {&run.setting(BADTICKS), &run.setting(DELETETICK)},
        {&packets, &run.setting(MAXNUMBER)},
        {&run.setting(FILEAREADESC), &run.setting(ANNOUNCEPERAREA)},
        {&run.setting(UNKNOWNAREA), &run.setting(PAUSE)},
    };
    for (int i = 0; i < 5; ++i) {
        int row = 3 + i;
        screen.window(19, row, 55, row);
        writefield(run, *values[i][0]);
        screen.window(75, row, 78, row);
        writefield(run, *values[i][1]);
    }
    refreshscreen(run);
}

void openlogfile(Run &run) {
    // A log that fails to open does not end the run: printactivity checks isopen and goes on
    // without it.
    if (!run.console.logstream.open(run.setting(LOGFILE), WriteMode::append, true))
        printactivity(run, format("\nCannot open log file %s.", run.setting(LOGFILE).c_str()));
}

void printactivity(Run &run, std::string_view toscreen) {
    Screen &screen = run.console.screen;
    screen.textcolor(LIGHTCYAN);
    screen.window(4, 18, 77, 23);
    // Row 6 is the bottom of this window (screen rows 18 to 23), so the newline that starts a
    // message scrolls the older ones up.
    screen.gotoxy(1, 6);
    write(run, toscreen);
    FileWriter &log = run.console.logstream;
    if (run.on(LOG) && log.isopen()) {
        log.write(toscreen);
        log.flush();
    }
    run.terminal.activity(toscreen);
    refreshscreen(run);
    if (run.on(PAUSE))
        run.clock.wait(ACTIVITY_PAUSE);
}

// The caller must pass the index of an existing tick as y.
void printtick(Run &run, const std::string &tickdescription, int y) {
    const TICK &tick = run.intake.tick[y];
    run.console.screen.textcolor(YELLOW);
    fillfield(run, 54, 11, 77, 11, run.intake.STATUS);
    fillfield(run, 18, 10, 30, 10, tick.tickfilename);
    fillfield(run, 54, 10, 77, 10, tick.areaname);
    fillfield(run, 18, 11, 30, 11, tick.filename);

    // The description wraps and scrolls inside its field, so that its end stays in view.
    Screen &screen = run.console.screen;
    screen.window(18, 12, 77, 15);
    screen.clrscr();
    write(run, tickdescription);
    refreshscreen(run);
    if (run.on(PAUSE))
        run.clock.wait(TICK_PAUSE);
}

// The cursor is kept relative to the active window and is turned into a screen position here. In
// the field from 19 to 55 a cut value may leave wherex at 38, which gives 19 + 38 - 1 = 56 and is
// held at 55.
void refreshscreen(Run &run) {
    const Screen &screen = run.console.screen;
    const Window &w = screen.activewindow();
    // After a cut value the cursor may stand just past the window's edge.
    int column = std::min(w.left + screen.wherex() - 1, w.right);
    int row = w.top + screen.wherey() - 1;
    run.terminal.show(screen.cells(), screen.iscursorvisible(), column, row);
}

void saveconsole(Run &run) {
    const Screen &screen = run.console.screen;
    run.console.ti.window = screen.activewindow();
    run.console.ti.attribute = screen.textattr();
}

void restoreconsole(Run &run) {
    Screen &screen = run.console.screen;
    const SavedConsole &ti = run.console.ti;
    // The saved attribute comes back first, so that clreol clears the bottom row in it, and gotoxy
    // counts from the restored window. The last refresh has to come before the terminal is given
    // back.
    screen.settextattr(ti.attribute);
    screen.window(ti.window.left, ti.window.top, ti.window.right, ti.window.bottom);
    screen.showcursor();
    screen.gotoxy(1, 25);
    screen.clreol();
    refreshscreen(run);
    run.terminal.restore();
}
