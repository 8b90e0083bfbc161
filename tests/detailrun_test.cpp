// Whole runs with the detailed log (LOGSTYLE DETAIL), and the line on standard error of every
// stop with exit code 1. The clock is frozen by faketime; expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pointsystem.h"

namespace {

#define REQUIRE_FAKETIME()                                                                         \
    if (!commandavailable("faketime"))                                                             \
    GTEST_SKIP() << "faketime is not installed"

// A known tick of NODEDIFF with its file, a dupe of it, a bad tick without its file, and a tick
// of the unlisted area GAMES waiting in the pending directory.
void arrivals(const PointSystem &point) {
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                  "Desc Weekly nodelist diff\n");
    point.tick("In/ND000002.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    point.tick("In/BD000001.TIC", "Area NODEDIFF\nFile MISSING.ZIP\n");
    point.tick("Pending/GM000001.TIC", "Area GAMES\nFile DOOM.ZIP\n");
    point.file("Pending/DOOM.ZIP", "doom-fix!");
}

const std::string AT = "2026-12-22 10:11:12 ";

TEST(DetailRun, LogHasTimesReasonsAndTheSummary) {
    REQUIRE_FAKETIME();
    PointSystem detailed("LOGSTYLE detail\n");
    PointSystem plain;
    for (const PointSystem *point : {&detailed, &plain}) {
        arrivals(*point);
        point->dir.write("Garvelin.log", "an earlier run\r\n");
    }
    ProgramResult result = detailed.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.errors, "");
    const std::vector<std::string> lines = {
        "Date: 22-Dec-26 Time: 10:11:12",
        "1 tick files found in directory : C:\\Pending\\",
        "3 Tick files found in directory : C:\\In\\",
        "Dupe tick ND000002.TIC, area NODEDIFF: its file NODEDIFF.A12 came with tick "
        "ND000001.TIC too.",
        "ND000002.TIC moving to C:\\Dupes\\ND000002.TIC",
        "Directory C:\\Dupes created.",
        "Announcing Arrived dupe tick files!",
        "Bad tick BD000001.TIC, area NODEDIFF, file MISSING.ZIP: File not found.",
        "BD000001.TIC moving to C:\\Bad\\BD000001.TIC",
        "Directory C:\\Bad created.",
        "Announcing Arrived bad tick files!",
        "NODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12",
        "Directory C:\\Files created.",
        "Directory C:\\Files\\Nodediff created.",
        "Adding description to file C:\\Files\\ALLFILES.LST",
        "ND000001.TIC moving to C:\\Tick\\ND000001.TIC",
        "Directory C:\\Tick created.",
        "Announcing Arrived files.",
        "Files filed: 1, dupes: 1, bad: 1, waiting: 1, left for the next run: 0.",
    };
    std::string expected = "an earlier run\r\n";
    for (const std::string &line : lines)
        expected += "2026-12-22 10:11:12 " + line + "\n";
    EXPECT_EQ(detailed.dir.read("Garvelin.log"), expected);

    // Standard output is the same with either log; the plain log keeps the shown texts only.
    ProgramResult plainresult = plain.run();
    EXPECT_EQ(plainresult.output, result.output);
    EXPECT_EQ(plainresult.errors, "");
    std::string plainlog = plain.dir.read("Garvelin.log");
    EXPECT_EQ(plainlog.find("Files filed"), std::string::npos);
    EXPECT_EQ(plainlog.find("Dupe tick"), std::string::npos);
    const std::string plainstart = "an earlier run\r\n\r\nDate: 22-Dec-26 Time: 10:11:12\r\n1 tick";
    EXPECT_EQ(plainlog.substr(0, plainstart.size()), plainstart);
}

TEST(DetailRun, FailedMoveNamesTheFilesAndTheSystemsReason) {
    REQUIRE_FAKETIME();
    PointSystem point("LOGSTYLE DETAIL\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    // A directory stands where the file should go: the rename fails.
    std::filesystem::create_directories(point.dir.host("Files/Nodediff/NODEDIFF.A12/inner"));
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    const std::vector<std::string> lines = {
        "Date: 22-Dec-26 Time: 10:11:12",
        "No tick files found in directory : C:\\Pending\\",
        "1 Tick files found in directory : C:\\In\\",
        "NODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12",
        "Overwriting C:\\Files\\Nodediff\\NODEDIFF.A12 with newer file.",
        "Error renaming file C:\\In\\NODEDIFF.A12 to C:\\Files\\Nodediff\\NODEDIFF.A12: Is a "
        "directory.",
        "Tick file ND000001.TIC is left for the next run.",
        "Files filed: 0, dupes: 0, bad: 0, waiting: 0, left for the next run: 1.",
    };
    std::string expected;
    for (const std::string &line : lines)
        expected += "2026-12-22 10:11:12 " + line + "\n";
    EXPECT_EQ(point.dir.read("Garvelin.log"), expected);
    // The screen's text is as it always was.
    EXPECT_NE(result.output.find("\nError renaming file!\n"), std::string::npos);
}

// Directories stand where the run writes the all-files list, the known-files report and the
// last MSGID serial: each failure is told with its file and the system's reason.
TEST(DetailRun, FailedWritesNameTheFileAndTheSystemsReason) {
    REQUIRE_FAKETIME();
    PointSystem point("LOGSTYLE DETAIL\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    point.tick("In/BD000001.TIC", "Area NODEDIFF\nFile MISSING.ZIP\n");
    for (const char *blocked : {"Files/ALLFILES.LST", "KNOWN.$GV", "Garvelin.msgid"})
        std::filesystem::create_directories(point.dir.host(blocked));
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    const std::vector<std::string> lines = {
        "Date: 22-Dec-26 Time: 10:11:12",
        "No tick files found in directory : C:\\Pending\\",
        "2 Tick files found in directory : C:\\In\\",
        "Bad tick BD000001.TIC, area NODEDIFF, file MISSING.ZIP: File not found.",
        "BD000001.TIC moving to C:\\Bad\\BD000001.TIC",
        "Directory C:\\Bad created.",
        "Announcing Arrived bad tick files!",
        "File Garvelin.msgid is unreadable or garbled, it is not used.",
        "Cannot write file Garvelin.msgid, MSGID serial c1608f40 may come again: Is a directory.",
        "NODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12",
        "Directory C:\\Files\\Nodediff created.",
        "Cannot create report file KNOWN.$GV: Is a directory.",
        "Adding description to file C:\\Files\\ALLFILES.LST",
        "Could not update file C:\\Files\\ALLFILES.LST, it is left as it was: Is a directory.",
        "ND000001.TIC moving to C:\\Tick\\ND000001.TIC",
        "Directory C:\\Tick created.",
        "Files filed: 1, dupes: 0, bad: 1, waiting: 0, left for the next run: 0.",
    };
    std::string expected;
    for (const std::string &line : lines)
        expected += AT + line + "\n";
    EXPECT_EQ(point.dir.read("Garvelin.log"), expected);
    // The screen shows the texts it always showed, without the reasons.
    for (const char *shown :
         {"\nCannot create report file KNOWN.$GV.\n",
          "\nCould not update file C:\\Files\\ALLFILES.LST, it is left as it was.\n",
          "\nCannot write file Garvelin.msgid, MSGID serial c1608f40 may come again.\n"})
        EXPECT_NE(result.output.find(shown), std::string::npos) << shown;
}

// The file-area list that cannot be opened ends the run; the log tells the system's reason.
TEST(DetailRun, MissingFileAreaListGivesTheSystemsReason) {
    REQUIRE_FAKETIME();
    PointSystem point("LOGSTYLE DETAIL\nFILEAREADESC C:\\NoSuch.cfg\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 1);
    const std::string line =
        AT + "Cannot find or open file C:\\NoSuch.cfg: No such file or directory.\n";
    EXPECT_NE(point.dir.read("Garvelin.log").find(line), std::string::npos);
    EXPECT_NE(result.output.find("\nCannot find or open file C:\\NoSuch.cfg.\n"),
              std::string::npos);
}

struct StopCase {
    const char *name;
    const char *settings;                 // added to the point's configuration
    void (*prepare)(const PointSystem &); // what else the tree holds
    std::vector<std::string> arguments;
    int exitcode;
    const char *errors; // standard error, exactly
};

TEST(DetailRun, StopWithExitCodeOneSaysWhyOnStandardError) {
    const std::vector<StopCase> cases = {
        {"a normal run", "", [](const PointSystem &) {}, {}, 0, ""},
        {"faulty line",
         "COLOUR blue\n",
         [](const PointSystem &) {},
         {},
         1,
         "garvelin: Error in line 15 of Garvelin.cfg: Unknown keyword COLOUR\n"},
        {"file-area list missing",
         "FILEAREADESC C:\\NoSuch.cfg\n",
         [](const PointSystem &p) {
             p.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
             p.file("In/NODEDIFF.A12", "0123456789");
         },
         {},
         1,
         "garvelin: Cannot find or open file C:\\NoSuch.cfg.\n"},
        {"lock file is a directory",
         "",
         [](const PointSystem &p) {
             std::filesystem::create_directories(p.dir.host("Garvelin.lck"));
         },
         {},
         1,
         "garvelin: Cannot lock Garvelin.lck: Is a directory. Nothing was done.\n"},
        {"check that fails",
         "FILEAREADESC C:\\NoSuch.cfg\n",
         [](const PointSystem &) {},
         {"--check"},
         1,
         "garvelin: A run would fail.\n"},
    };
    for (const StopCase &c : cases) {
        PointSystem point(c.settings);
        c.prepare(point);
        ProgramResult result = rungarvelin(point.dir.path(), "", c.arguments);
        EXPECT_EQ(result.exitcode, c.exitcode) << c.name;
        EXPECT_EQ(result.errors, c.errors) << c.name;
        // The texts of standard output are as they were: the reason is told in addition.
        EXPECT_EQ(result.output.find("garvelin:"), std::string::npos) << c.name;
    }
}

} // namespace
