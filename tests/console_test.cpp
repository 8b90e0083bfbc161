/*
 * Draws the program's screen into memory and compares it with expected rows of 80 characters built
 * from small helpers. setupscreen1 draws the frames and labels, setupscreen2 fills in the
 * settings, and printactivity and showtick then write into the two lower boxes. The fixture gives
 * each test a run with a fixed clock and a recording terminal, which also capture waits, bells and
 * shown texts. LogTest adds a temporary directory to check what reaches the log file. The last
 * tests use Screen alone and pin down the writing, window and colour rules that the boxes depend
 * on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <string>
#include <vector>

#include "config/shownsettings.h"
#include "console/console.h"
#include "driver/run.h"
#include "support/recording_terminal.h"
#include "support/shownticks.h"
#include "support/tempdir.h"

namespace {

// Expected screen rows are written out of these pieces, byte for byte in code page 437.
std::string rep(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}
std::string blanks(int n) {
    return rep(' ', n);
}
// resize also shortens, so a text wider than its field is cut in the expected row without any
// notice.
std::string pad(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

const std::string V = "\xB3";  // side line
const std::string TL = "\xDA"; // top left corner
const std::string TR = "\xBF"; // top right corner
const std::string BL = "\xC0"; // bottom left corner
const std::string BR = "\xD9"; // bottom right corner
// A box is 78 characters wide, 1 + 76 + 1; the blank on either side that completes the 80 columns
// is added by framed and captioned.
const std::string TOP = TL + rep('\xC4', 76) + TR;
const std::string BOTTOM = BL + rep('\xC4', 76) + BR;
const std::string SIDE = V + blanks(76) + V;

std::string framed(const std::string &line) {
    return " " + line + " ";
}

// before, the caption's length and after must add up to 76. " User Settings " has 15 characters,
// so 29 + 15 + 32 = 76.
std::string captioned(int before, const std::string &caption, int after) {
    return " " + TL + rep('\xC4', before) + caption + rep('\xC4', after) + TR + " ";
}

// A settings row: labels in columns 2-17 and 57-73, values in 19-55 and 75-78.
std::string settingsrow(const std::string &label, const std::string &left,
                        const std::string &rightlabel, const std::string &right) {
    // The row is 80 wide only if the left label has 14 characters and the right one 17, colons
    // included. That is why the labels are passed with their inner blanks.
    return " " + V + " " + label + " " + pad(left, 37) + " " + rightlabel + " " + pad(right, 4) +
           V + " ";
}

// Rows 10 and 11 of the Tick Info box: fields in columns 18-30 and 54-77.
std::string tickrow(const std::string &label, const std::string &left,
                    const std::string &rightlabel, const std::string &right) {
    // Here the left label must have 13 characters and the right one 8, with 14 fixed blanks
    // between the two halves.
    return " " + V + " " + label + " " + pad(left, 13) + blanks(14) + rightlabel + " " +
           pad(right, 24) + " " + V + " ";
}

// Rows 12 to 15: the description field in columns 18-77.
std::string descriptionrow(bool first, const std::string &text) {
    // The label has 15 characters, the same as the blanks used on the following rows, so the text
    // starts in column 18 on all four.
    std::string label = first ? " Description : " : blanks(15);
    return " " + V + label + pad(text, 60) + " " + V + " ";
}

// Rows 18 to 23: the activity text in columns 4-77.
std::string activityrow(const std::string &text) {
    // Text beyond 74 characters is cut here and does not wrap, so a wrapped text has to be given
    // as separate rows.
    return " " + V + " " + pad(text, 74) + " " + V + " ";
}

const std::string NOTICE = pad(" Garvelin v1.00  FidoNet tick file processor", 80);

// The screen as setupscreen1 leaves it, with labels but no values. Row n of the screen is at index
// n - 1; tests change single entries and compare the result.
std::vector<std::string> screenafter1() {
    std::vector<std::string> rows = {
        blanks(80),
        captioned(29, " User Settings ", 32),
        settingsrow("InBound      :", "", "AnnounceFiles   :", ""),
        settingsrow("BadTicks     :", "", "DeleteTick      :", ""),
        settingsrow("Packet type  :", "", "MaxNumber       :", ""),
        settingsrow("FileAreaDesc :", "", "AnnouncePerArea :", ""),
        settingsrow("UnknownArea  :", "", "Pause           :", ""),
        framed(BOTTOM),
        captioned(31, " Tick Info ", 34),
        " " + V + " Tick File   :" + blanks(28) + "Area   :" + blanks(26) + V + " ",
        " " + V + " File name   :" + blanks(28) + "Status :" + blanks(26) + V + " ",
        " " + V + " Description :" + blanks(62) + V + " ",
        framed(SIDE),
        framed(SIDE),
        framed(SIDE),
        framed(BOTTOM),
        captioned(32, " Activity ", 34),
    };
    // The list above ends with row 17, the top of the activity box. These six rows are its inside,
    // and the frame and the notice below complete the 25.
    for (int i = 0; i < 6; ++i)
        rows.push_back(framed(SIDE));
    rows.push_back(framed(BOTTOM));
    rows.push_back(NOTICE);
    return rows;
}

// Shared base for the screen tests. Nothing is drawn in advance: a test that needs the frame calls
// setupscreen1 itself, and settings have to be set before shownsettings collects them for
// setupscreen2.
class ConsoleTest : public testing::Test {
  protected:
    void set(int slot, const std::string &value) { run.settings.set(slot, value); }
    const Screen &screen() const { return run.console.screen; }

    void expectrows(const std::vector<std::string> &rows) {
        // The size checks stop this function before rows is indexed past its end, and they tell a
        // wrongly built expectation apart from a wrong screen.
        ASSERT_EQ(rows.size(), 25u);
        for (int row = 1; row <= 25; ++row) {
            ASSERT_EQ(rows[row - 1].size(), 80u) << "expected row " << row;
            EXPECT_EQ(screen().rowtext(row), rows[row - 1]) << "row " << row;
        }
    }

    // Rows 18 to 23 as they stand, without the frame.
    std::vector<std::string> activityrows() const {
        std::vector<std::string> texts;
        for (int row = 18; row <= 23; ++row)
            texts.push_back(screen().rowtext(row).substr(3, 74));
        return texts;
    }

    // The clock and the terminal come before the run because members are built in the order of
    // their declaration and the run takes both.
    FixedClock clock{DateTime{2005, 3, 9, 14, 5, 7}};
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
};

TEST_F(ConsoleTest, FrameAfterFirstSetup) {
    setupscreen1(run.console);
    expectrows(screenafter1());
    EXPECT_FALSE(screen().iscursorvisible());
    // The picture must also have been handed to the terminal, not only drawn in memory.
    EXPECT_GT(terminal.shows, 0);
}

TEST_F(ConsoleTest, FrameColours) {
    setupscreen1(run.console);
    // Samples of each area: 9 for the settings box, 14 and 13 for the frame and labels of the tick
    // box, 11 for the activity box and 15 for the notice.
    struct {
        int column, row, colour;
    } cells[] = {
        {2, 2, 9},    {32, 2, 9},   {79, 8, 9},  {17, 3, 9},   {73, 7, 9},   {2, 9, 14},
        {40, 9, 14},  {79, 15, 14}, {4, 10, 13}, {52, 10, 13}, {16, 12, 13}, {2, 17, 11},
        {40, 17, 11}, {79, 24, 11}, {2, 25, 15}, {44, 25, 15},
    };
    for (const auto &cell : cells)
        EXPECT_EQ(screen().colourat(cell.column, cell.row), cell.colour)
            << "column " << cell.column << " row " << cell.row;
    // The upper four bits of an attribute hold the background colour, so shifting by 4 leaves 0
    // for black. All 2000 cells are checked.
    for (int row = 1; row <= 25; ++row)
        for (const Cell &cell : screen().cells()[row - 1])
            ASSERT_EQ(cell.attr >> 4, 0) << "background black, row " << row;
}

TEST_F(ConsoleTest, SettingsAfterSecondSetup) {
    set(SYSOP, "Jorinde Vasquel");
    set(ADDRESS, "2:280/1027.14");
    set(INBOUND, "C:\\FIDO\\INBOUND\\");
    set(ANNOUNCEFILES, "Yes");
    set(BADTICKS, "C:\\FIDO\\BAD\\");
    set(DELETETICK, "N");
    set(MESSAGEBASE, "C:\\FIDO\\NETMAIL\\");
    set(MAXNUMBER, "35");
    set(FILEAREADESC, "C:\\GARVELIN\\AREAS.CFG");
    set(ANNOUNCEPERAREA, "n");
    set(UNKNOWNAREA, "C:\\FIDO\\PENDING\\");
    setupscreen1(run.console);
    // The second setup only writes values into the fields, so the frame must already have been
    // drawn.
    setupscreen2(run.console, shownsettings(run.settings));

    std::vector<std::string> rows = screenafter1();
    // The system operator starts in column 2 and the address is set against the right edge. With
    // 13 characters it takes columns 67 to 79, which leaves 79 - 39 - 1 - 13 = 26 blanks after the
    // 39-character name field.
    rows[0] = " " + pad("Jorinde Vasquel", 39) + blanks(26) + "2:280/1027.14" + " ";
    rows[2] = settingsrow("InBound      :", "C:\\FIDO\\INBOUND\\", "AnnounceFiles   :", "Yes");
    rows[3] = settingsrow("BadTicks     :", "C:\\FIDO\\BAD\\", "DeleteTick      :", "N");
    // PKT has not been set here, so the row shows the message directory with "*.msg" added. Pause
    // was not set either and shows its default "N".
    rows[4] = settingsrow("Packet type  :", "C:\\FIDO\\NETMAIL\\*.msg", "MaxNumber       :", "35");
    rows[5] = settingsrow("FileAreaDesc :", "C:\\GARVELIN\\AREAS.CFG", "AnnouncePerArea :", "n");
    rows[6] = settingsrow("UnknownArea  :", "C:\\FIDO\\PENDING\\", "Pause           :", "N");
    expectrows(rows);

    // The first and last characters of the values are white, while the label in the same row keeps
    // the colour of its box.
    for (int column : {2, 16, 67, 79})
        EXPECT_EQ(screen().colourat(column, 1), 15) << column;
    for (int column : {19, 34, 75, 76})
        EXPECT_EQ(screen().colourat(column, 3), 15) << column;
    EXPECT_EQ(screen().colourat(57, 3), 9);
}

// PKT follows the first-letter rule of the switches: "Y" and "yes" show the inbound directory with
// "*.pkt", anything else, even an empty value, shows the message directory with "*.msg".
TEST_F(ConsoleTest, PacketRowFollowsPkt) {
    struct {
        const char *pkt;
        std::string shown;
    } cases[] = {
        {"Y", "C:\\IN\\*.pkt"},   {"yes", "C:\\IN\\*.pkt"}, {"", "C:\\MAIL\\*.msg"},
        {"N", "C:\\MAIL\\*.msg"}, {"x", "C:\\MAIL\\*.msg"},
    };
    for (const auto &c : cases) {
        // Each case gets its own run and a terminal whose output is not looked at, so no value
        // from the previous case can remain on the screen.
        FixedClock fresh{DateTime{}};
        NullTerminal none;
        ::Run r{fresh, none};
        r.settings.set(PKT, c.pkt);
        r.settings.set(INBOUND, "C:\\IN\\");
        r.settings.set(MESSAGEBASE, "C:\\MAIL\\");
        setupscreen1(r.console);
        setupscreen2(r.console, shownsettings(r.settings));
        EXPECT_EQ(r.console.screen.rowtext(5),
                  settingsrow("Packet type  :", c.shown, "MaxNumber       :", "20"))
            << "PKT \"" << c.pkt << "\"";
    }
}

// Fields end at fixed columns and text past them is dropped, not wrapped. The values chosen are
// longer than their field or fill it exactly, which are the cases where a wrap would damage the
// next column or row.
TEST_F(ConsoleTest, LongValuesAreCutAtTheFieldEdge) {
    std::string name = "Bartholomew Quincy Featherstonehaugh-Smythe"; // 43 characters
    std::string address = "21:4321/12345.6789 Long Address Text !!";  // 39 characters
    std::string directory = "C:\\A\\VERY\\LONG\\DIRECTORY\\NAME\\FOR\\THE\\INBOUND\\";
    set(SYSOP, name);
    set(ADDRESS, address);
    set(INBOUND, directory);
    set(MAXNUMBER, "1000"); // exactly fills its field
    set(ANNOUNCEFILES, "Yes please");
    set(UNKNOWNAREA, "C:\\1234567890123456789012345678901234"); // exactly 37 characters
    setupscreen1(run.console);
    setupscreen2(run.console, shownsettings(run.settings));

    // The name is cut to 39 characters and the address has exactly 39, so the two meet without a
    // blank: 1 + 39 + 39 + 1 = 80.
    EXPECT_EQ(screen().rowtext(1), " " + name.substr(0, 39) + address + " ");
    EXPECT_EQ(screen().rowtext(3),
              settingsrow("InBound      :", directory.substr(0, 37), "AnnounceFiles   :", "Yes "));
    // There is no backslash before "*.msg" because the pattern is simply added to the default
    // directory, which gets its ending only when the configuration file is read.
    EXPECT_EQ(screen().rowtext(5), settingsrow("Packet type  :", "C:\\Binkley\\NetMail*.msg",
                                               "MaxNumber       :", "1000"));
    EXPECT_EQ(screen().rowtext(7),
              settingsrow("UnknownArea  :", "C:\\1234567890123456789012345678901234",
                          "Pause           :", "N"));
    // Nothing outside the fields changed.
    std::vector<std::string> rows = screenafter1();
    for (int row : {2, 8, 9, 10})
        EXPECT_EQ(screen().rowtext(row), rows[row - 1]) << row;
}

// The activity cursor starts on the lowest row, so even the first text appears in row 23 and the
// rows above stay empty.
TEST_F(ConsoleTest, ActivityTextAtTheBottom) {
    setupscreen1(run.console);
    printactivity(run.console, "\nReading Garvelin configuration file.");
    EXPECT_EQ(screen().rowtext(23), activityrow("Reading Garvelin configuration file."));
    EXPECT_EQ(screen().rowtext(22), framed(SIDE));
    EXPECT_EQ(screen().colourat(4, 23), 11);
    EXPECT_EQ(screen().rowtext(24), framed(BOTTOM));
    // The terminal gets the text once and unchanged, with its leading line feed; drawing the frame
    // sends it no texts.
    ASSERT_EQ(terminal.texts.size(), 1u);
    EXPECT_EQ(terminal.texts[0], "\nReading Garvelin configuration file.");
}

// Each text begins with a line feed, which scrolls the box before the text is written. A text of
// 74 characters fills its row and wraps at once, so the line feed of the next text moves on from
// an already empty row and leaves it blank. Texts always begin at the left edge, although a line
// feed in Screen itself keeps the column.
TEST_F(ConsoleTest, ActivityBoxScrollsAndWraps) {
    struct {
        const char *name;
        std::vector<std::string> texts;
        std::vector<std::string> shown; // rows 18 to 23
    } cases[] = {
        {"six rows keep the newest at the bottom",
         {"\nLine 1", "\nLine 2", "\nLine 3", "\nLine 4", "\nLine 5", "\nLine 6", "\nLine 7",
          "\nLine 8"},
         {"Line 3", "Line 4", "Line 5", "Line 6", "Line 7", "Line 8"}},
        {"74 characters leave a blank row before the next text",
         {"\nFirst", "\n" + rep('x', 74), "\nNext"},
         {"", "", "First", rep('x', 74), "", "Next"}},
        {"a longer text continues on the next row",
         {"\nFirst", "\n" + rep('a', 74) + "bbbbbb"},
         {"", "", "", "First", rep('a', 74), "bbbbbb"}},
        {"two line feeds leave a blank row",
         {"\nFirst", "\n\nSecond"},
         {"", "", "", "First", "", "Second"}},
        {"percent signs are shown as they are",
         {"\n100% of %s done %d"},
         {"", "", "", "", "", "100% of %s done %d"}},
    };
    for (const auto &c : cases) {
        FixedClock fresh{DateTime{}};
        NullTerminal none;
        ::Run r{fresh, none};
        setupscreen1(r.console);
        for (const std::string &text : c.texts)
            printactivity(r.console, text);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(r.console.screen.rowtext(18 + i), activityrow(c.shown[i]))
                << c.name << ", row " << 18 + i;
        }
        // Scrolling has to stay inside the window: the caption above and the frame below must not
        // move.
        EXPECT_EQ(r.console.screen.rowtext(17), captioned(32, " Activity ", 34)) << c.name;
        EXPECT_EQ(r.console.screen.rowtext(24), framed(BOTTOM)) << c.name;
    }
}

// Each bell is passed on to the terminal and takes up no column, so the letters around it stay
// together.
TEST_F(ConsoleTest, ActivityBellsRingAndDrawNothing) {
    setupscreen1(run.console);
    printactivity(run.console, "\n\aBad tick\a file!");
    EXPECT_EQ(terminal.bells, 2);
    EXPECT_EQ(screen().rowtext(23), activityrow("Bad tick file!"));
}

// The number given to showtick picks the entry in run.intake.ticks, while the status comes from
// the run and the description from the argument.
TEST_F(ConsoleTest, TickBoxFieldsAreClearedBeforeWriting) {
    setupscreen1(run.console);
    run.intake.ticks.push_back(namedtick("LONGNAME.TIC", "LONGNAME.ZIP", "AREANAMELONG15C"));
    run.intake.ticks.push_back(namedtick("A.TIC", "B.ZIP", "SHORT"));
    run.intake.status = "Was UNKNOWN now KNOWN!";
    // 60 + 60 + 4 characters fill two rows and begin a third. No line feeds are needed, since the
    // description wraps at the edge of its field.
    std::string description = rep('d', 60) + rep('e', 60) + "tail";
    showtick(run, description, 0);

    EXPECT_EQ(screen().rowtext(10),
              tickrow("Tick File   :", "LONGNAME.TIC", "Area   :", "AREANAMELONG15C"));
    EXPECT_EQ(screen().rowtext(11),
              tickrow("File name   :", "LONGNAME.ZIP", "Status :", "Was UNKNOWN now KNOWN!"));
    EXPECT_EQ(screen().rowtext(12), descriptionrow(true, rep('d', 60)));
    EXPECT_EQ(screen().rowtext(13), descriptionrow(false, rep('e', 60)));
    EXPECT_EQ(screen().rowtext(14), descriptionrow(false, "tail"));
    EXPECT_EQ(screen().rowtext(15), descriptionrow(false, ""));
    EXPECT_EQ(screen().colourat(18, 10), 14);
    EXPECT_EQ(screen().colourat(54, 11), 14);
    EXPECT_EQ(screen().colourat(18, 12), 14);

    // The second tick has shorter values in every field. Any letter of the first one still visible
    // would show that a field was written without being cleared.
    run.intake.status = "KNOWN!";
    showtick(run, "No Description available.", 1);
    EXPECT_EQ(screen().rowtext(10), tickrow("Tick File   :", "A.TIC", "Area   :", "SHORT"));
    EXPECT_EQ(screen().rowtext(11), tickrow("File name   :", "B.ZIP", "Status :", "KNOWN!"));
    EXPECT_EQ(screen().rowtext(12), descriptionrow(true, "No Description available."));
    for (int row = 13; row <= 15; ++row)
        EXPECT_EQ(screen().rowtext(row), descriptionrow(false, "")) << row;
    EXPECT_EQ(screen().rowtext(9), captioned(31, " Tick Info ", 34));
    EXPECT_EQ(screen().rowtext(16), framed(BOTTOM));
}

// The field holds 4 rows of 60, or 240 characters, and this text has 243. Filling the fourth row
// wraps and scrolls the field, so the first 60 characters disappear and "end" stands on the last
// row.
TEST_F(ConsoleTest, LongDescriptionKeepsItsEndInView) {
    setupscreen1(run.console);
    // showtick reads the entry at index 0, so one must exist even though the test looks only at
    // the description.
    run.intake.ticks.push_back(Tick{});
    std::string description = rep('a', 60) + rep('b', 60) + rep('c', 60) + rep('d', 60) + "end";
    showtick(run, description, 0);
    EXPECT_EQ(screen().rowtext(12), descriptionrow(true, rep('b', 60)));
    EXPECT_EQ(screen().rowtext(13), descriptionrow(false, rep('c', 60)));
    EXPECT_EQ(screen().rowtext(14), descriptionrow(false, rep('d', 60)));
    EXPECT_EQ(screen().rowtext(15), descriptionrow(false, "end"));
}

// With PAUSE on, an activity text waits 500 and a tick 750, in the order in which they are shown.
// The two setups add no waits. With PAUSE off or empty the list stays empty.
TEST_F(ConsoleTest, PauseWaits) {
    struct {
        const char *pause;
        std::vector<int> waits;
    } cases[] = {
        {"Y", {500, 750, 500}},
        {"y", {500, 750, 500}},
        {"yes please", {500, 750, 500}},
        {"N", {}},
        {"", {}},
        {"x", {}},
    };
    for (const auto &c : cases) {
        FixedClock fresh{DateTime{}};
        NullTerminal none;
        ::Run r{fresh, none};
        r.settings.set(PAUSE, c.pause);
        r.intake.ticks.push_back(Tick{});
        setupscreen1(r.console);
        setupscreen2(r.console, shownsettings(r.settings));
        printactivity(r.console, "\nOne");
        showtick(r, "Description", 0);
        printactivity(r.console, "\nTwo");
        EXPECT_EQ(fresh.waits, c.waits) << "PAUSE \"" << c.pause << "\"";
    }
}

// saveconsole must be called before the first setup, because the setups change the colours, the
// window and the cursor that restoreconsole brings back.
TEST_F(ConsoleTest, SaveAndRestoreTheConsole) {
    Screen &s = run.console.screen;
    s.textcolor(15);
    s.textbackground(1);
    saveconsole(run.console);
    setupscreen1(run.console);
    setupscreen2(run.console, shownsettings(run.settings));
    printactivity(run.console, "\nDone.");
    restoreconsole(run.console);

    // Background 1 in the upper four bits and text colour 15 in the lower ones give 0x1F.
    EXPECT_EQ(s.textattr(), 0x1F);
    EXPECT_EQ(s.activewindow().left, 1);
    EXPECT_EQ(s.activewindow().top, 1);
    EXPECT_EQ(s.activewindow().right, 80);
    EXPECT_EQ(s.activewindow().bottom, 25);
    EXPECT_TRUE(s.iscursorvisible());
    EXPECT_EQ(s.wherex(), 1);
    // The cursor ends at the start of the bottom row, which is cleared in the saved colours so
    // that the notice is gone. The rows above keep the last picture, including the final activity
    // text.
    EXPECT_EQ(s.wherey(), 25);
    EXPECT_EQ(s.rowtext(25), blanks(80));
    EXPECT_EQ(s.cells()[24][0].attr, 0x1F);
    EXPECT_EQ(s.rowtext(24), framed(BOTTOM));
    EXPECT_EQ(s.rowtext(23), activityrow("Done."));
    EXPECT_EQ(terminal.restores, 1);
}

// The directory serves as drive C:, so a log set to C:\Garvelin.log is read back here as
// Garvelin.log.
class LogTest : public ConsoleTest {
  protected:
    TempDir dir;
};

TEST_F(LogTest, TwoRunsAppendTheShownTexts) {
    for (const char *second :
         {"\nDirectory C:\\FIDO\\NETMAIL\\ created.", "\n0 tick files found"}) {
        // The run belongs to the loop body and is destroyed at its end, so the first run has let
        // go of the log before the second one opens it and before the file is read below.
        FixedClock fresh{DateTime{}};
        RecordingTerminal shown;
        ::Run r{fresh, shown};
        r.settings.set(LOG, "y");
        r.settings.set(LOGFILE, "C:\\Garvelin.log");
        setupscreen1(r.console);
        // Before the log is open.
        printactivity(r.console, "\nReading Garvelin configuration file.");
        openlogfile(r.console, r.disk, r.setting(LOGFILE), false);
        setupscreen2(r.console, shownsettings(r.settings));
        printactivity(r.console, "\nDate: 09-Mar-05 Time: 14:05:07");
        printactivity(r.console, second);
    }
    // The log holds what was shown after it was opened, with each line feed written as carriage
    // return and line feed. The opening line is absent because it came earlier, and the second run
    // adds to the end of the first.
    EXPECT_EQ(dir.read("Garvelin.log"), "\r\nDate: 09-Mar-05 Time: 14:05:07"
                                        "\r\nDirectory C:\\FIDO\\NETMAIL\\ created."
                                        "\r\nDate: 09-Mar-05 Time: 14:05:07"
                                        "\r\n0 tick files found");
}

TEST_F(LogTest, NothingIsLoggedWithLogOff) {
    set(LOG, "N");
    set(LOGFILE, "C:\\Garvelin.log");
    // Existing content makes it visible if the file were emptied or added to although LOG is "N".
    dir.write("Garvelin.log", "old\r\n");
    openlogfile(run.console, run.disk, run.setting(LOGFILE), false);
    printactivity(run.console, "\nShown only");
    run.console.logstream.close();
    EXPECT_EQ(dir.read("Garvelin.log"), "old\r\n");
}

TEST_F(LogTest, LogThatCannotBeOpenedIsReportedOnce) {
    // Creating a file below Logs makes Logs a directory, so the second path names something that
    // exists but cannot be opened as a file. The other two paths lack a directory and a drive.
    dir.write("Logs/keep", "");
    for (std::string path : {"C:\\NoSuchDir\\Garvelin.log", "C:\\Logs", "Q:\\Garvelin.log"}) {
        FixedClock fresh{DateTime{}};
        RecordingTerminal shown;
        ::Run r{fresh, shown};
        r.settings.set(LOG, "Y");
        r.settings.set(LOGFILE, path);
        setupscreen1(r.console);
        openlogfile(r.console, r.disk, r.setting(LOGFILE), false);
        setupscreen2(r.console, shownsettings(r.settings));
        printactivity(r.console, "\nDate: 09-Mar-05 Time: 14:05:07");
        std::string message = "Cannot open log file " + path + ".";
        EXPECT_EQ(r.console.screen.rowtext(22), activityrow(message)) << path;
        EXPECT_EQ(r.console.screen.rowtext(23), activityrow("Date: 09-Mar-05 Time: 14:05:07"))
            << path;
        // The whole output is compared: the message comes once, when opening fails, and the later
        // text is shown without repeating it.
        EXPECT_EQ(shown.all(), "\n" + message + "\nDate: 09-Mar-05 Time: 14:05:07") << path;
        EXPECT_FALSE(r.console.logstream.isopen()) << path;
    }
    // Opening the log does not create its directory; in the configuration tests that is done while
    // the settings are read.
    EXPECT_FALSE(dir.exists("NoSuchDir"));
}

// The writing rules, in a 5 x 3 window at columns 10-14, rows 5-7 of a screen full of dots.
struct WriteCase {
    const char *name;
    int column, row; // start, relative to the window
    const char *text;
    // Chooses cputscut, which drops what lies past the last column, over cputs, which wraps and
    // scrolls.
    bool cut;
    std::vector<std::string> rows; // the window's three rows afterwards
    // After cut output x can be 6, one past the window's last column, because the cursor stops
    // there without wrapping.
    int x, y;                      // the cursor afterwards
    int bells;
};

void PrintTo(const WriteCase &c, std::ostream *out) {
    *out << c.name;
}

class WritingRules : public testing::TestWithParam<WriteCase> {};

TEST_P(WritingRules, InAWindow) {
    const WriteCase &c = GetParam();
    Screen screen;
    // The cutting form is used for the dots because wrapping after column 80 of row 25 would
    // scroll the screen and spoil the background.
    for (int row = 1; row <= 25; ++row) {
        screen.gotoxy(1, row);
        screen.cputscut(rep('.', 80));
    }
    screen.textcolor(14);
    // clrscr clears only the active window, so the dots around it stay and reveal any character
    // written outside.
    screen.window(10, 5, 14, 7);
    screen.clrscr();
    screen.gotoxy(c.column, c.row);
    // Both forms return the number of bells in the text; the caller has to ring them.
    int bells = c.cut ? screen.cputscut(c.text) : screen.cputs(c.text);

    // The window takes columns 10 to 14, so 9 dots, 5 window characters and 66 dots make up the
    // row.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen.rowtext(5 + i), rep('.', 9) + c.rows[i] + rep('.', 66)) << "row " << i + 1;
    for (int row : {1, 4, 8, 25})
        EXPECT_EQ(screen.rowtext(row), rep('.', 80)) << "screen row " << row;
    EXPECT_EQ(screen.wherex(), c.x);
    EXPECT_EQ(screen.wherey(), c.y);
    EXPECT_EQ(bells, c.bells);
}

// A line feed moves down without changing the column, and on the last row it scrolls. Starting in
// row 2, "ab\n\ncd" puts "ab" in row 2, goes to row 3, then scrolls: "ab" ends in row 1 and "cd"
// in row 3 from column 3, with the cursor at 5, 3. A backspace moves without erasing and stops at
// the first column. In cut output a carriage return brings the cursor back, so the next character
// is drawn again.
INSTANTIATE_TEST_SUITE_P(
    Screen, WritingRules,
    testing::Values(
        WriteCase{"plain", 1, 1, "ab", false, {"ab   ", "     ", "     "}, 3, 1, 0},
        WriteCase{"carriage return", 1, 1, "abc\rX", false, {"Xbc  ", "     ", "     "}, 2, 1, 0},
        WriteCase{"line feed keeps the column",
                  1,
                  1,
                  "ab\ncd",
                  false,
                  {"ab   ", "  cd ", "     "},
                  5,
                  2,
                  0},
        WriteCase{"backspace", 1, 1, "abc\b\bX", false, {"aXc  ", "     ", "     "}, 3, 1, 0},
        WriteCase{"backspace in the first column",
                  1,
                  2,
                  "\b\bab",
                  false,
                  {"     ", "ab   ", "     "},
                  3,
                  2,
                  0},
        WriteCase{
            "bells draw nothing", 1, 1, "\aa\a\ab", false, {"ab   ", "     ", "     "}, 3, 1, 3},
        WriteCase{"wrap at once past the last column",
                  1,
                  1,
                  "abcde",
                  false,
                  {"abcde", "     ", "     "},
                  1,
                  2,
                  0},
        WriteCase{"wrap continues on the next row",
                  4,
                  1,
                  "abcd",
                  false,
                  {"   ab", "cd   ", "     "},
                  3,
                  2,
                  0},
        WriteCase{"line feed on the last row scrolls",
                  1,
                  2,
                  "ab\n\ncd",
                  false,
                  {"ab   ", "     ", "  cd "},
                  5,
                  3,
                  0},
        WriteCase{"wrap on the last row scrolls",
                  1,
                  3,
                  "abcdefg",
                  false,
                  {"     ", "abcde", "fg   "},
                  3,
                  3,
                  0},
        WriteCase{"exact fill of the last row scrolls",
                  1,
                  3,
                  "abcde",
                  false,
                  {"     ", "abcde", "     "},
                  1,
                  3,
                  0},
        WriteCase{
            "cut keeps the last column", 1, 3, "abcde", true, {"     ", "     ", "abcde"}, 6, 3, 0},
        WriteCase{
            "cut drops the rest", 3, 1, "abcdefg", true, {"  abc", "     ", "     "}, 6, 1, 0},
        WriteCase{"cut still obeys carriage return",
                  1,
                  1,
                  "abcdefg\rX",
                  true,
                  {"Xbcde", "     ", "     "},
                  2,
                  1,
                  0},
        WriteCase{"control bytes other than these are drawn",
                  1,
                  1,
                  "\t\x1b\x01",
                  false,
                  {"\t\x1b\x01  ", "     ", "     "},
                  4,
                  1,
                  0}),
    [](const testing::TestParamInfo<WriteCase> &info) {
        std::string name;
        // Test names allow no blanks, so "line feed keeps the column" becomes
        // line_feed_keeps_the_column. The cast is needed because isalnum is undefined for negative
        // char values.
        for (const char *p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Screen, ColoursAndClearing) {
    Screen screen;
    screen.textcolor(14);
    screen.textbackground(1);
    EXPECT_EQ(screen.textattr(), 0x1E);
    screen.window(3, 3, 6, 4);
    screen.clrscr();
    // cells is indexed by row and then column, both from 0, while window and gotoxy count from 1.
    // The two corners of the window are [2][2] and [3][5]; [2][6] lies just right of it and keeps
    // the starting attribute 0x07.
    EXPECT_EQ(screen.cells()[2][2].attr, 0x1E);
    EXPECT_EQ(screen.cells()[3][5].attr, 0x1E);
    EXPECT_EQ(screen.cells()[2][6].attr, 0x07);
    screen.textcolor(11);
    screen.cputs("ab");
    EXPECT_EQ(screen.colourat(3, 3), 11);
    // Changing the text colour leaves the background as it was: 1 and 11 give 0x1B.
    EXPECT_EQ(screen.cells()[2][2].attr, 0x1B);
    // The position is relative to the window, so this is screen column 4. The "a" before it stays,
    // and the "b" under the cursor is cleared together with the rest of the row.
    screen.gotoxy(2, 1);
    screen.clreol();
    EXPECT_EQ(screen.rowtext(3).substr(2, 4), "a   ");
}

// The window is 11 columns wide and 3 rows high. Column 12 and row 4 are each one too far, so both
// calls leave the cursor at 3, 2 and do not move it to the nearest edge.
TEST(Screen, PositionsOutsideTheWindowAreIgnored) {
    Screen screen;
    screen.window(10, 10, 20, 12);
    screen.gotoxy(3, 2);
    screen.gotoxy(12, 1);
    screen.gotoxy(1, 4);
    EXPECT_EQ(screen.wherex(), 3);
    EXPECT_EQ(screen.wherey(), 2);
    // The right edge 81 is past the 80 columns of the screen, so the whole call is dropped and the
    // earlier window stays active.
    screen.window(70, 1, 81, 25);
    EXPECT_EQ(screen.activewindow().left, 10);
}

} // namespace
