// Whole runs in which every arrived file must be filed: ticks that name files they cannot have,
// ticks that cannot be read, and files that come after their ticks.
#include <gtest/gtest.h>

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

} // namespace
