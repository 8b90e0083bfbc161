// The detailed log (LOGSTYLE DETAIL) and the system log (SYSLOG Y) as the console writes them,
// with a system log that records its lines in place of syslog(3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "driver/run.h"
#include "platform/systemlog.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"

namespace {

// The defaulted comparison lets EXPECT_EQ compare single lines and whole vectors of them.
struct SentLine {
    Severity severity;
    std::string line;
    bool operator==(const SentLine &) const = default;
};

class RecordingSystemLog : public SystemLog {
  public:
    // The view is copied into a string, since its characters need not outlive the call.
    void send(Severity severity, std::string_view line) override {
        lines.push_back({severity, std::string(line)});
    }
    std::vector<SentLine> lines;
};

class DetailLogTest : public testing::Test {
  protected:
    // Only sets the options. Each test opens the log itself, because the choice between plain and
    // detailed is an argument of openlogfile.
    DetailLogTest() {
        run.settings.set(LOG, "Y");
        run.settings.set(LOGFILE, "C:\\Garvelin.log");
    }
    // What a run of the rooms tells: shown texts, one with its detail, a failure and a note.
    void tell() {
        printactivity(run.console, "\nDate: 09-Mar-05 Time: 14:05:07");
        printactivity(run.console, "\n\nTwo line feeds\nand a second line");
        // The first text goes to the screen and the plain log; the second takes its place in the
        // detailed log and the system log.
        printactivity(run.console, "\nError renaming file!",
                      "Error renaming file C:\\In\\A.ZIP to C:\\F\\A.ZIP: Is a directory.");
        printfailure(run.console, "\nCannot create report file BAD.$GV.");
        // A note reaches the detailed log and the system log, but neither the screen nor the plain
        // log.
        run.console.note("Bad tick A.TIC, area X, file A.ZIP: File not found.", Severity::info);
        // Closes the log so that its text is complete in the file before a test reads it.
        run.console.logstream.close();
    }

    TempDir dir;
    // A fixed time gives every detailed line the same stamp. The date inside the first text of
    // tell() is a literal and does not come from this clock.
    FixedClock clock{DateTime{2005, 3, 9, 14, 5, 7}};
    // Clock and terminal are declared before run because it is built from them, and they are
    // destroyed after it. The leading :: on its type is needed since testing::Test has a member
    // named Run.
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    RecordingSystemLog systemlog;
};

// The texts of tell() as the screen gets them, whichever log is open: no times, no detail and no
// note.
const char SHOWN[] = "\nDate: 09-Mar-05 Time: 14:05:07"
                     "\n\nTwo line feeds\nand a second line"
                     "\nError renaming file!"
                     "\nCannot create report file BAD.$GV.";

// The line feeds that open a text are dropped and each line within it gets its own stamp, so the
// text with two leading line feeds gives two lines and no empty one. The earlier content stays in
// front with its CR LF, while the new lines end in LF.
TEST_F(DetailLogTest, LinesWithTimesReasonsAndLineFeeds) {
    dir.write("Garvelin.log", "earlier run\r\n");
    openlogfile(run.console, run.disk, run.setting(LOGFILE), true);
    tell();
    EXPECT_EQ(dir.read("Garvelin.log"),
              "earlier run\r\n"
              "2005-03-09 14:05:07 Date: 09-Mar-05 Time: 14:05:07\n"
              "2005-03-09 14:05:07 Two line feeds\n"
              "2005-03-09 14:05:07 and a second line\n"
              "2005-03-09 14:05:07 Error renaming file C:\\In\\A.ZIP to C:\\F\\A.ZIP: Is a "
              "directory.\n"
              "2005-03-09 14:05:07 Cannot create report file BAD.$GV.\n"
              "2005-03-09 14:05:07 Bad tick A.TIC, area X, file A.ZIP: File not found.\n");
    // The screen and standard output show what they show with the plain log.
    EXPECT_EQ(terminal.all(), SHOWN);
}

// Here each line feed is written as CR LF and the leading ones are kept, so the file begins with
// an empty line and has no line end after the last text.
TEST_F(DetailLogTest, PlainLogKeepsTheShownTextsOnly) {
    openlogfile(run.console, run.disk, run.setting(LOGFILE), false);
    tell();
    EXPECT_EQ(dir.read("Garvelin.log"), "\r\nDate: 09-Mar-05 Time: 14:05:07"
                                        "\r\n\r\nTwo line feeds\r\nand a second line"
                                        "\r\nError renaming file!"
                                        "\r\nCannot create report file BAD.$GV.");
    EXPECT_EQ(terminal.all(), SHOWN);
}

TEST_F(DetailLogTest, SystemLogTakesTheDetailedLinesWithTheirSeverity) {
    // Five calls give six lines, as the second text splits in two. The severity follows the
    // function called and not the wording: the rename error goes through printactivity and is
    // info, while printfailure gives error.
    const std::vector<SentLine> expected = {
        {Severity::info, "Date: 09-Mar-05 Time: 14:05:07"},
        {Severity::info, "Two line feeds"},
        {Severity::info, "and a second line"},
        {Severity::info, "Error renaming file C:\\In\\A.ZIP to C:\\F\\A.ZIP: Is a directory."},
        {Severity::error, "Cannot create report file BAD.$GV."},
        {Severity::info, "Bad tick A.TIC, area X, file A.ZIP: File not found."},
    };
    struct Case {
        const char *name;
        const char *log;
        bool detailed;
    };
    // Whatever the log: off, plain or detailed.
    for (Case c : {Case{"log off", "N", true}, Case{"plain log", "Y", false},
                   Case{"detailed log", "Y", true}}) {
        // Each case has its own clock, terminal, run and recorder, so no lines carry over. The
        // calls of tell() are repeated because that method writes to the fixture's run.
        FixedClock fresh{DateTime{2005, 3, 9, 14, 5, 7}};
        RecordingTerminal shown;
        ::Run r{fresh, shown};
        RecordingSystemLog sent;
        r.settings.set(LOG, c.log);
        r.settings.set(LOGFILE, "C:\\Garvelin.log");
        r.console.systemlog = &sent;
        openlogfile(r.console, r.disk, r.setting(LOGFILE), c.detailed);
        printactivity(r.console, "\nDate: 09-Mar-05 Time: 14:05:07");
        printactivity(r.console, "\n\nTwo line feeds\nand a second line");
        printactivity(r.console, "\nError renaming file!",
                      "Error renaming file C:\\In\\A.ZIP to C:\\F\\A.ZIP: Is a directory.");
        printfailure(r.console, "\nCannot create report file BAD.$GV.");
        r.console.note("Bad tick A.TIC, area X, file A.ZIP: File not found.", Severity::info);
        EXPECT_EQ(sent.lines, expected) << c.name;
    }
}

TEST_F(DetailLogTest, LogThatCannotBeOpenedReachesTheSystemLogWithItsReason) {
    // Set before the log is opened, since the failure is reported from within openlogfile.
    run.console.systemlog = &systemlog;
    openlogfile(run.console, run.disk, "C:\\NoSuchDir\\Garvelin.log", true);
    EXPECT_EQ(terminal.all(), "\nCannot open log file C:\\NoSuchDir\\Garvelin.log.");
    // ASSERT stops the test here if nothing was sent; the next check would otherwise index an
    // empty vector.
    ASSERT_EQ(systemlog.lines.size(), 1u);
    // The parentheses keep the macro from splitting the braced value at its comma. The system's
    // reason is in this line but not on the screen.
    EXPECT_EQ(systemlog.lines[0],
              (SentLine{Severity::error, "Cannot open log file C:\\NoSuchDir\\Garvelin.log: No "
                                         "such file or directory."}));
}

} // namespace
