/*
 * Checks how tick files become records. checkinbound() collects the tick file names of the inbound
 * directory, readtickfile() reads the files and sorts the records, and readtickvalues() shows the
 * values of one record and reports a file that could not be read. The first two share run.intake
 * and must run in that order, since reading works on the names collected. Tables of cases cover
 * names, unusable names, origins and descriptions; single tests cover the limit on ticks, the sort
 * order and files that vanish or fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "intake/ticklist.h"
#include "platform/format.h"
#include "support/testrun.h"

namespace {

class TickList : public ::testing::Test, protected TestRun {
  protected:
    TickList() {
        run.settings.set(INBOUND, "C:\\In\\");
        run.intake.directory = INBOUND;
        std::filesystem::create_directories(dir.host("In"));
    }
    void tick(const std::string &name, const std::string &text) { dir.write("In/" + name, text); }
    // Scans and reads the inbound directory; the records in list order.
    std::vector<Tick> scan() {
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(checkinbound(run.intake), 0);
        readtickfile(run.intake);
        return run.intake.ticks;
    }
};

// The text of README.TXT looks like a tick, but its name does not end in .TIC. Without a tick the
// result is 1, and the seven old records must survive.
TEST_F(TickList, NoTickFileLeavesTheListAsItWas) {
    tick("README.TXT", "Area GAMES\n");
    run.intake.ticks.assign(7, Tick{});
    run.intake.ticks[0].tickfilename = "OLD.TIC";
    EXPECT_EQ(checkinbound(run.intake), 1);
    ASSERT_EQ(run.intake.ticks.size(), 7u);
    EXPECT_EQ(run.intake.ticks[0].tickfilename, "OLD.TIC");
}

TEST_F(TickList, TakesThe149FirstOf200InDirectoryOrder) {
    // The files are made in falling order, so the rising order expected below cannot simply be the
    // order in which they were made.
    for (int n = 200; n >= 1; --n)
        tick(format("T%03d.TIC", n), "Area A\n");
    ASSERT_EQ(checkinbound(run.intake), 0);
    ASSERT_EQ(run.intake.ticks.size(), 149u);
    for (int n = 1; n <= 149; ++n)
        EXPECT_EQ(run.intake.ticks[n - 1].tickfilename, format("T%03d.TIC", n));
    EXPECT_TRUE(dir.exists("In/T150.TIC"));
    EXPECT_TRUE(dir.exists("In/T200.TIC"));
}

struct NameCase {
    std::string text;
    const char *areaname;
    const char *filename;
};

// PrintToString shows line breaks and control characters as escapes, which keeps a case on one
// line.
void PrintTo(const NameCase &c, std::ostream *out) {
    *out << ::testing::PrintToString(c.text);
}

class TickNames : public TickList, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TickNames, AreaAndFileName) {
    tick("ONE.TIC", GetParam().text);
    std::vector<Tick> list = scan();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].areaname, GetParam().areaname);
    EXPECT_EQ(list[0].filename, GetParam().filename);
    EXPECT_EQ(list[0].tickfilename, "ONE.TIC");
}

const std::string longdesc = "Desc " + std::string(1018, 'x'); // fills a line of 1023

// Keywords count in either case and need a blank after them: a tab, a leading blank or "Areas"
// makes no Area line. Blanks inside a value go, and repeated lines are joined, so "Area NODE" and
// "Area DIFF" give NODEDIFF. Values keep their case.
INSTANTIATE_TEST_SUITE_P(
    Lines, TickNames,
    ::testing::Values(
        NameCase{"AREA  Fido Files\nFile A.ZIP\n", "FidoFiles", "A.ZIP"},
        NameCase{"area Agenda \r\nfile a.zip\r\n", "Agenda", "a.zip"},
        NameCase{"Area NODE\nArea DIFF\nFile NODE\nFile DIFF.Z12\n", "NODEDIFF", "NODEDIFF.Z12"},
        NameCase{"Area GAMES\nFile my game.zip", "GAMES", "mygame.zip"},
        NameCase{"Area\tGAMES\nArea\nFile\tA.ZIP\n Area X\nAreas Y\n", "", ""},
        NameCase{"Origin 2:280/1\nDesc Area X\nArea GAMES\n", "GAMES", ""},
        // Area names are cut to 15 characters once their blanks are gone.
        NameCase{"Area ABCDEFGHIJKLMNOPQ\n", "ABCDEFGHIJKLMNO", ""},
        NameCase{"Area A B C D E F G H I J K L M N O P\n", "ABCDEFGHIJKLMNO", ""},
        NameCase{"File ABC DEFGH.ZIP\n", "", "ABCDEFGH.ZIP"},
        // A line is read as pieces of 1023 characters; the second piece is a line of its own.
        NameCase{longdesc + "Area GAMES\n", "GAMES", ""}));

struct FaultyName {
    const char *lines;    // the tick's "File " lines
    const char *filename; // the name the tick keeps, as it is shown
    NameFault fault;
};

void PrintTo(const FaultyName &c, std::ostream *out) {
    *out << c.lines;
}

class FaultyFileNames : public TickList, public ::testing::WithParamInterface<FaultyName> {};

// A file name that could lead out of the directory, that does not fit, or that holds a control
// byte keeps the name the tick asked for, to be shown, and the reason it cannot be used.
TEST_P(FaultyFileNames, KeepTheNameAndItsFault) {
    const FaultyName &c = GetParam();
    tick("EVIL.TIC", std::string("Area GAMES\n") + c.lines);
    std::vector<Tick> list = scan();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].filename, c.filename);
    EXPECT_EQ(list[0].namefault, c.fault);
    EXPECT_EQ(list[0].areaname, "GAMES");
}

// The name is judged after its blanks are gone and its lines are joined: ". ." becomes "..", and
// "ABCDEFGH.ZI" with "PX" gets an extension of four letters. Control bytes are kept as "?", so
// that the escape sequence in the second of the control cases cannot act on a screen that shows
// the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, FaultyFileNames,
    ::testing::Values(FaultyName{"File ..\\..\\etc\\passwd\n", "..\\..\\etc\\passwd",
                                 NameFault::not83},
                      FaultyName{"File ../x\n", "../x", NameFault::not83},
                      FaultyName{"File ..\n", "..", NameFault::not83},
                      FaultyName{"File .\n", ".", NameFault::not83},
                      FaultyName{"File . .\n", "..", NameFault::not83},
                      FaultyName{"File /etc/passwd\n", "/etc/passwd", NameFault::not83},
                      FaultyName{"File C:A.ZIP\n", "C:A.ZIP", NameFault::not83},
                      FaultyName{"File *.ZIP\n", "*.ZIP", NameFault::not83},
                      FaultyName{"File A?.ZIP\n", "A?.ZIP", NameFault::not83},
                      FaultyName{"File ABCDEFGHI.ZIP\n", "ABCDEFGHI.ZIP", NameFault::not83},
                      FaultyName{"File ABCDEFGH.ZI\nFile PX\n", "ABCDEFGH.ZIPX", NameFault::not83},
                      FaultyName{"File verylongname1.zip\n", "verylongname1.zip", NameFault::not83},
                      FaultyName{"File A\tB.ZIP\n", "A?B.ZIP", NameFault::control},
                      FaultyName{"File \x1b[2J.ZIP\n", "?[2J.ZIP", NameFault::control},
                      FaultyName{"File ok\x7f.zip\n", "ok?.zip", NameFault::control}));

// A name longer than any usable one is kept only as far as it shows that it is too long.
TEST_F(TickList, OverlongFileNameIsCutAfterTheRoomOfALongName) {
    // The name has 604 characters, of which 256 are kept; the extension is lost with the rest.
    tick("LONG.TIC", "Area GAMES\nFile " + std::string(600, 'n') + ".zip\n");
    std::vector<Tick> list = scan();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].filename, std::string(256, 'n'));
    EXPECT_EQ(list[0].namefault, NameFault::not83);
}

TEST_F(TickList, SortsByAreaFileAndTickNameByteWise) {
    tick("A1.TIC", "Area agenda\nFile A.ZIP\n");
    tick("A2.TIC", "Area AGENDA_X\nFile A.ZIP\n");
    tick("A3.TIC", "Area AGENDA\nFile B.ZIP\n");
    tick("A4.TIC", "File A.ZIP\n");
    tick("A5.TIC", "Area AGENDA\nFile A.ZIP\n");
    tick("A6.TIC", "Area GAME!\nFile A.ZIP\n");
    tick("A7.TIC", "Area GAME\nFile A.ZIP\n");
    tick("a8.tic", "Area GAME\nFile A.ZIP\n");
    tick("B9.TIC", "Area GAME\nFile A.ZIP\n");
    // Reading starts every tick afresh: one marked processed before is no longer.
    ASSERT_EQ(checkinbound(run.intake), 0);
    for (Tick &record : run.intake.ticks)
        record.processed = true;
    readtickfile(run.intake);
    std::vector<std::string> order;
    for (const Tick &record : run.intake.ticks) {
        order.push_back(record.areaname + "|" + record.filename + "|" + record.tickfilename);
        EXPECT_EQ(record.processed, false);
    }
    // Bytes are compared, so capitals come before small letters: AGENDA before agenda, and B9.TIC
    // before a8.tic. A name that another one begins with comes first, as GAME before GAME!, and an
    // empty area before them all.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "|A.ZIP|A4.TIC",
                         "AGENDA|A.ZIP|A5.TIC",
                         "AGENDA|B.ZIP|A3.TIC",
                         "AGENDA_X|A.ZIP|A2.TIC",
                         "GAME|A.ZIP|A7.TIC",
                         "GAME|A.ZIP|B9.TIC",
                         "GAME|A.ZIP|a8.tic",
                         "GAME!|A.ZIP|A6.TIC",
                         "agenda|A.ZIP|A1.TIC",
                     }));
}

TEST_F(TickList, TickFileGoneBeforeReadingHasNoNames) {
    tick("A.TIC", "Area GAMES\nFile A.ZIP\n");
    tick("B.TIC", "Area GAMES\nFile B.ZIP\n");
    ASSERT_EQ(checkinbound(run.intake), 0);
    // The record stays in the list without names. Its empty area sorts before GAMES, which is why
    // B.TIC is expected ahead of A.TIC.
    std::filesystem::remove(dir.host("In/B.TIC"));
    readtickfile(run.intake);
    EXPECT_EQ(run.intake.ticks[0].tickfilename, "B.TIC");
    EXPECT_EQ(run.intake.ticks[0].areaname, "");
    EXPECT_EQ(run.intake.ticks[0].filename, "");
    EXPECT_EQ(run.intake.ticks[1].tickfilename, "A.TIC");
}

// A blank (32) comes before "!" (33), which puts GAME first even when padded. \xE9 is 233 and must
// come after z (122); as a signed char it would be negative and come before it.
TEST(SortFunction, ComparesBytesAsUnsignedValues) {
    EXPECT_LT(sort_function("AGENDA         ", "agenda         "), 0);
    EXPECT_LT(sort_function("GAME           ", "GAME!          "), 0);
    EXPECT_GT(sort_function("\xE9", "z"), 0);
    EXPECT_EQ(sort_function("SAME", "SAME"), 0);
}

struct ValuesCase {
    std::string text;
    const char *origin;
    std::string description;
};

void PrintTo(const ValuesCase &c, std::ostream *out) {
    *out << ::testing::PrintToString(c.text);
}

class TickValues : public TickList, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(TickValues, OriginAndDescription) {
    tick("ONE.TIC", GetParam().text);
    ASSERT_EQ(checkinbound(run.intake), 0);
    readtickfile(run.intake);
    const Tick &read = run.intake.ticks[0];
    EXPECT_EQ(readtickvalues(run.console, read, run.intake.status, "C:\\In\\ONE.TIC"), 0);
    EXPECT_EQ(read.origin, GetParam().origin);
    EXPECT_EQ(read.description, GetParam().description);
}

const std::string sixhundred(600, 'd');

// Desc lines are joined with one blank, and an empty one adds none. One blank after the keyword is
// dropped, others stay, also at the end, while the carriage return goes. The origin is cut to 19
// characters. The description is cut to 1023: 600, a blank and 422.
INSTANTIATE_TEST_SUITE_P(
    Lines, TickValues,
    ::testing::Values(ValuesCase{"Desc Fast\nOrigin 2:280/1\nDesc Mail\n", "2:280/1", "Fast Mail"},
                      ValuesCase{"ORIGIN 1:2/3 Fido \r\ndesc  two  blanks \r\n", "1:2/3 Fido ",
                                 " two  blanks "},
                      ValuesCase{"Area X\nDesc Weekly nodelist", "", "Weekly nodelist"},
                      ValuesCase{"Origin 12345678901234567890123\n", "1234567890123456789",
                                 "No Description available."},
                      ValuesCase{"Desc " + sixhundred + "\nDesc " + sixhundred + "\n", "",
                                 sixhundred + " " + std::string(422, 'd')},
                      ValuesCase{"Desc One\nDesc \nDesc Two\n", "", "One Two"},
                      ValuesCase{"Desc\tTabbed\nDesc\n", "", "No Description available."}));

TEST_F(TickList, MissingDescriptionIsShownInTheTickBox) {
    tick("ONE.TIC", "Area GAMES\nFile A.ZIP\n");
    const Tick read = scan().at(0);
    ASSERT_EQ(readtickvalues(run.console, read, run.intake.status, "C:\\In\\ONE.TIC"), 0);
    EXPECT_EQ(read.description, "No Description available.");
    // The 25 characters from column 17 are exactly the length of the expected text.
    EXPECT_EQ(run.console.screen.rowtext(12).substr(17, 25), "No Description available.");
}

TEST_F(TickList, UnreadableTickFileLeavesEmptyValues) {
    // readtick() is called directly, as a scan would not list a file that does not exist. The
    // failure is reported by readtickvalues() with the result 1, and the description stays empty
    // instead of getting the usual substitute.
    const Tick read = readtick(run.disk, "C:\\In\\NONE.TIC", false);
    EXPECT_EQ(readtickvalues(run.console, read, run.intake.status, "C:\\In\\NONE.TIC"), 1);
    EXPECT_EQ(read.origin, "");
    EXPECT_EQ(read.description, "");
    EXPECT_EQ(terminal.texts, std::vector<std::string>{
                                  "\nCould not open Tick file : C:\\In\\NONE.TIC for reading."});
}

TEST_F(TickList, ReadErrorIsShown) {
    // Reading a process's memory at address 0 fails with EIO: a real read error.
    const Tick read = readtick(run.disk, "/proc/self/mem", false);
    // A file that opened but failed while being read still gives 0, unlike one that could not be
    // opened, and its missing description gets the substitute text.
    EXPECT_EQ(readtickvalues(run.console, read, run.intake.status, "/proc/self/mem"), 0);
    EXPECT_EQ(read.description, "No Description available.");
    EXPECT_EQ(terminal.texts,
              std::vector<std::string>{"\nCannot read tick file /proc/self/mem completely."});
}

} // namespace
