// Whole runs in which every arrived file must be filed: ticks that name files they cannot have,
// ticks that cannot be read, and files that come after their ticks.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/pointsystem.h"
#include "support/process.h"

namespace {

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Lines of a stored message's text: each filled up with blanks to 77 columns, ended by a CR.
std::string messagelines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + std::string(line.size() < 77 ? 77 - line.size() : 0, ' ') + "\r";
    return text;
}

// A known tick of area NODEDIFF for `file`, in the inbound directory.
void nodedifftick(const PointSystem &point, const std::string &tickname, const std::string &file) {
    point.tick("In/" + tickname, "Area NODEDIFF\nFile " + file + "\nOrigin 2:280/1\nDesc Diff\n");
}

// Three ticks with long names, as uplinks send them: each is bad with its reason and its name,
// none is a dupe, and nothing lands in the dupes directory.
TEST(LongNamesWithout, AreBadTicksNeverDupes) {
    PointSystem point("ANNOUNCEFILES Y\n");
    for (int i = 1; i <= 3; ++i) {
        std::string name = "verylongname" + std::to_string(i) + ".zip";
        nodedifftick(point, "LONG" + std::to_string(i) + ".TIC", name);
        point.file("In/" + name, "long");
    }
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Bad"), "LONG1.TIC LONG2.TIC LONG3.TIC");
    EXPECT_EQ(listing(point.dir, "Dupes"), "");
    std::string message = point.dir.read("Mail/2.msg");
    for (int i = 1; i <= 3; ++i) {
        std::string n = std::to_string(i);
        EXPECT_TRUE(contains(
            message,
            messagelines({">Error              : File name is not a DOS 8.3 name.",
                          "Tick file           : LONG" + n + ".TIC",
                          "Area                : NODEDIFF", "File origin         : 2:280/1",
                          "verylongname" + n + ".zip", "                  -1          -1 Diff"})))
            << message;
    }
    EXPECT_FALSE(point.dir.exists("Mail/3.msg"));
}

struct ReadFault {
    const char *name;
    const char *call; // the system call on the tick file that fails
};

void PrintTo(const ReadFault &c, std::ostream *out) {
    *out << c.name;
}

class UnreadableTick : public ::testing::TestWithParam<ReadFault> {};

// A tick file that cannot be opened or read stays with its file, named with the system's reason;
// the next run files both.
TEST_P(UnreadableTick, StaysForTheNextRun) {
    std::string strace = programpath("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    PointSystem point("ANNOUNCEFILES Y\n");
    nodedifftick(point, "BROKEN.TIC", "BROKEN.ZIP");
    point.file("In/BROKEN.ZIP", "broken");
    nodedifftick(point, "FINE.TIC", "FINE.ZIP");
    point.file("In/FINE.ZIP", "fine");

    std::string root = point.dir.path();
    std::string output =
        shelloutput("cd " + shellquote(root) + " && GARVELIN_DRIVE_C=" + shellquote(root) + " " +
                    shellquote(strace) + " -f -qq -o /dev/null -P " +
                    shellquote(point.dir.host("In/BROKEN.TIC")) + " -e inject=" + GetParam().call +
                    ":error=EIO " + shellquote(GARVELIN_BINARY) + " </dev/null");
    EXPECT_TRUE(contains(output, "\nCould not read tick file C:\\In\\BROKEN.TIC (Input/output "
                                 "error), it is left for the next run."))
        << output;
    EXPECT_EQ(listing(point.dir, "In"), "BROKEN.TIC BROKEN.ZIP");
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "FINE.ZIP");
    EXPECT_FALSE(point.dir.exists("Bad"));

    ProgramResult again = point.run();
    EXPECT_EQ(again.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "BROKEN.ZIP FINE.ZIP");
    EXPECT_FALSE(point.dir.exists("Bad"));
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableTick,
                         ::testing::Values(ReadFault{"Open", "openat"}, ReadFault{"Read", "read"}),
                         [](const testing::TestParamInfo<ReadFault> &info) {
                             return std::string(info.param.name);
                         });

// A tick whose file comes in a later run: the first run reports it bad as "File not found.", the
// next one files it as if both had just arrived, announced once, and the old bad tick is not
// announced again.
TEST(LateFile, IsFiledWithItsTickInTheNextRun) {
    PointSystem point("ANNOUNCEFILES Y\n");
    nodedifftick(point, "LATE.TIC", "NODEDIFF.A12");
    ProgramResult first = point.run();
    EXPECT_EQ(first.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Bad"), "LATE.TIC");
    EXPECT_TRUE(contains(point.dir.read("Mail/2.msg"), "File not found."));
    EXPECT_TRUE(point.dir.exists("Garvelin.late"));

    point.file("In/NODEDIFF.A12", "0123456789");
    ProgramResult second = point.run();
    EXPECT_EQ(second.exitcode, 0);
    EXPECT_TRUE(contains(second.output, "\nNo tick files found in directory : C:\\Pending\\"
                                        "\nThe file NODEDIFF.A12 of bad tick LATE.TIC has arrived."
                                        "\nLATE.TIC moving to C:\\In\\LATE.TIC"
                                        "\n1 Tick files found in directory : C:\\In\\"))
        << second.output;
    EXPECT_EQ(listing(point.dir, "Bad"), "");
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A12");
    EXPECT_EQ(listing(point.dir, "Tick"), "LATE.TIC");
    std::string announced = point.dir.read("Mail/3.msg");
    EXPECT_TRUE(contains(announced, "NODEDIFF.A12      10 Oct- 5-1996 Diff")) << announced;
    EXPECT_FALSE(contains(announced, "File not found."));
    EXPECT_FALSE(point.dir.exists("Mail/4.msg"));
    EXPECT_FALSE(point.dir.exists("Garvelin.late"));

    // Nothing is left to take back or to announce.
    ProgramResult third = point.run();
    EXPECT_EQ(third.exitcode, 0);
    EXPECT_FALSE(contains(third.output, "has arrived")) << third.output;
    EXPECT_FALSE(point.dir.exists("Mail/4.msg"));
}

// A file that has not come yet leaves its tick where it is, unannounced, run after run.
TEST(LateFile, StillMissingLeavesTheBadTickAlone) {
    PointSystem point("ANNOUNCEFILES Y\n");
    nodedifftick(point, "LATE.TIC", "NODEDIFF.A12");
    point.run();
    std::string remembered = point.dir.read("Garvelin.late");
    ProgramResult second = point.run();
    EXPECT_EQ(second.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Bad"), "LATE.TIC");
    EXPECT_FALSE(point.dir.exists("Mail/3.msg"));
    EXPECT_EQ(point.dir.read("Garvelin.late"), remembered);
}

// Every check applies again to a tick taken back: a file that is not the one the tick describes
// makes it bad once more, with the file beside it.
TEST(LateFile, WithAWrongCrcIsBadAgain) {
    PointSystem point("ANNOUNCEFILES Y\nCHECKCRC Y\n");
    point.tick("In/LATE.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\nDesc Diff\n"
                              "Crc 12345678\n");
    point.run();
    EXPECT_EQ(listing(point.dir, "Bad"), "LATE.TIC");

    point.file("In/NODEDIFF.A12", "0123456789");
    ProgramResult second = point.run();
    EXPECT_EQ(second.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Bad"), "LATE.TIC NODEDIFF.A12");
    EXPECT_FALSE(point.dir.exists("Files/Nodediff/NODEDIFF.A12"));
    std::string announced = point.dir.read("Mail/3.msg");
    EXPECT_TRUE(contains(announced, ">Error              : Wrong CRC in tick file.")) << announced;
    EXPECT_FALSE(point.dir.exists("Mail/4.msg"));
    EXPECT_FALSE(point.dir.exists("Garvelin.late"));
}

// The head of the all-files list of area NODEDIFF, as a new list begins.
std::string listhead() {
    return "; C:\\Files\\ALLFILES.LST created by Garvelin v1.00.\r\n"
           "; Kept up to date by Garvelin v1.00.\r\n"
           "\xDA" +
           std::string(76, '\xC4') + "\xBF\r\n" + "\xB3 Area NODEDIFF        " +
           std::string(25, ' ') + "Directory C:\\Files\\Nodediff\\ \xB3\r\n" +
           "\xB3 Desc : Nodelist differences" + std::string(47, ' ') + " \xB3\r\n" + "\xC0" +
           std::string(76, '\xC4') + "\xD9\r\n";
}

// With LONGNAMES Y files keep their long names in their area, and an entry with a name over 12
// bytes puts the name on a line of its own, the head below with an empty name field.
TEST(LongNames, AreFiledAsTheyAreNamed) {
    PointSystem point("ANNOUNCEFILES Y\nLONGNAMES Y\n");
    nodedifftick(point, "LONG1.TIC", "verylongname1.zip");
    point.file("In/verylongname1.zip", "long one");
    // The Lfile line names the file when it is there; blanks and UTF-8 bytes are kept.
    point.tick("In/hpt_0a1b2c3d4e.tic", "Area NODEDIFF\nFile TOOL21.ZIP\n"
                                        "Lfile Tool 2.1 f\xC3\xBCr Linux.zip\nDesc Tool\n");
    point.file("In/Tool 2.1 f\xC3\xBCr Linux.zip", "tool");
    // Without the long file the File line names it.
    point.tick("In/SHORT.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nLfile nodediff-2026.a12\n"
                               "Desc Short\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"),
              "NODEDIFF.A12 Tool 2.1 f\xC3\xBCr Linux.zip verylongname1.zip");
    EXPECT_EQ(listing(point.dir, "Tick"), "LONG1.TIC SHORT.TIC hpt_0a1b2c3d4e.tic");
    std::string list = listhead() + "NODEDIFF.A12      10 Oct- 5-1996 Short\r\n"
                                    "Tool 2.1 f\xC3\xBCr Linux.zip\r\n"
                                    "                   4 Oct- 5-1996 Tool\r\n"
                                    "verylongname1.zip\r\n"
                                    "                   8 Oct- 5-1996 Diff\r\n"
                                    "\r\n"
                                    "Total amount of bytes : 22\r\n";
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), list);
    std::string announced = point.dir.read("Mail/2.msg");
    EXPECT_TRUE(contains(
        announced,
        messagelines({"NODEDIFF.A12      10 Oct- 5-1996 Short", "Tool 2.1 f\xC3\xBCr Linux.zip",
                      "                   4 Oct- 5-1996 Tool", "verylongname1.zip",
                      "                   8 Oct- 5-1996 Diff"})))
        << announced;

    // The same long name again replaces its entry, in any case.
    nodedifftick(point, "AGAIN.TIC", "VeryLongName1.zip");
    point.file("In/VeryLongName1.zip", "long one, again");
    EXPECT_EQ(point.run().exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"),
              "NODEDIFF.A12 Tool 2.1 f\xC3\xBCr Linux.zip verylongname1.zip");
    EXPECT_EQ(point.dir.read("Files/Nodediff/verylongname1.zip"), "long one, again");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              listhead() + "NODEDIFF.A12      10 Oct- 5-1996 Short\r\n"
                           "Tool 2.1 f\xC3\xBCr Linux.zip\r\n"
                           "                   4 Oct- 5-1996 Tool\r\n"
                           "VeryLongName1.zip\r\n"
                           "                  15 Oct- 5-1996 Diff\r\n"
                           // The empty line after a replaced last entry stays, as for any entry.
                           "\r\n"
                           "\r\n"
                           "Total amount of bytes : 29\r\n");
}

struct HostileLongName {
    const char *what;
    std::string file; // the name the tick asks for (its Lfile line)
    std::string reason;
    std::string shown; // in the bad entry
};

void PrintTo(const HostileLongName &c, std::ostream *out) {
    *out << c.what;
}

class HostileLongNames : public ::testing::TestWithParam<HostileLongName> {};

// A name that cannot be used is bad with its reason, and nothing outside the inbound is touched;
// the File line's own file is not taken in its place.
TEST_P(HostileLongNames, AreBadAndTouchNothing) {
    const HostileLongName &c = GetParam();
    PointSystem point("ANNOUNCEFILES Y\nLONGNAMES Y\n");
    point.tick("In/EVIL.TIC", "Area NODEDIFF\nFile " + c.file + "\nDesc Evil\n");
    point.dir.write("Victim", "precious");
    point.dir.write("In/.hidden", "hidden");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(point.dir.read("Victim"), "precious");
    EXPECT_EQ(point.dir.read("In/.hidden"), "hidden");
    EXPECT_EQ(listing(point.dir, "Bad"), "EVIL.TIC");
    EXPECT_FALSE(point.dir.exists("Files"));
    std::string message = point.dir.read("Mail/2.msg");
    EXPECT_TRUE(contains(message, ">Error              : " + c.reason)) << message;
    EXPECT_TRUE(contains(message, "\r" + c.shown)) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileLongNames,
    ::testing::Values(
        HostileLongName{"parent", "../Victim", "File name is not usable.", "../Victim"},
        HostileLongName{"the parent itself", "..", "File name is not usable.", ".."},
        HostileLongName{"a leading dot", ".hidden", "File name is not usable.", ".hidden"},
        // Kept to be shown only as far as it tells that it is too long.
        HostileLongName{"too long", std::string(300, 'x'), "File name is not usable.",
                        std::string(70, 'x')},
        HostileLongName{"a control byte", "evil\x1b[2J.zip", "File name holds a control character.",
                        "evil?[2J.zip"}),
    [](const testing::TestParamInfo<HostileLongName> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The longest usable name, 255 bytes, is filed as it is.
TEST(LongNames, OfTheFullRoomAreFiled) {
    PointSystem point("LONGNAMES Y\n");
    std::string name = std::string(251, 'n') + ".zip";
    nodedifftick(point, "FULL.TIC", name);
    point.file("In/" + name, "full");
    EXPECT_EQ(point.run().exitcode, 0);
    EXPECT_EQ(point.dir.read("Files/Nodediff/" + name), "full");
}

} // namespace
