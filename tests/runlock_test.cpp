// Two real runs started in the same directory: the second says that it waits, starts only
// when the first has ended, and both do their whole job without disturbing each other.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "support/pointsystem.h"
#include "support/process.h"

namespace {

const std::string READING = "\nReading Garvelin configuration file.";
const std::string WAITING =
    "\nAnother Garvelin run is working in this directory, waiting until it ends.";
const std::string NO_PENDING = "\nNo tick files found in directory : C:\\Pending\\";
const std::string NO_INBOUND = "\nNo tick files found in directory : C:\\In\\";

bool running(pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) == 0;
}

TEST(TwoRuns, SecondWaitsUntilFirstHasEnded) {
    std::string faketime = programpath("faketime");
    if (faketime.empty())
        GTEST_SKIP() << "faketime is not installed";
    // PAUSE Y: half a second after each activity text, so the first run lasts some seconds.
    PointSystem point("PAUSE Y\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    std::vector<std::string> command = {faketime, "-f", FROZEN_TIME, GARVELIN_BINARY};
    std::vector<std::string> environment = {"GARVELIN_DRIVE_C=" + point.dir.path(),
                                            "NO_FAKE_STAT=1", "PATH=/usr/bin:/bin",
                                            "ASAN_OPTIONS=verify_asan_link_order=0"};
    std::string out1 = point.dir.host("first.out"), out2 = point.dir.host("second.out");

    pid_t first = startprocess(command, point.dir.path(), environment, out1);
    ASSERT_TRUE(
        waitfor([&] { return point.dir.read("first.out").find(DATE_LINE) != std::string::npos; }));
    pid_t second = startprocess(command, point.dir.path(), environment, out2);
    ASSERT_TRUE(waitfor([&] { return point.dir.read("second.out") == WAITING; }))
        << point.dir.read("second.out");
    EXPECT_TRUE(running(first)) << "the first run ended before the second one waited";
    int status1 = waitprocess(first), status2 = waitprocess(second);
    EXPECT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0);
    EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0);

    std::string texts1 = NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" +
                         "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12"
                         "\nDirectory C:\\Files created."
                         "\nDirectory C:\\Files\\Nodediff created."
                         "\nAdding description to file C:\\Files\\ALLFILES.LST" +
                         std::string(24, ' ') +
                         "\nND000001.TIC moving to C:\\Tick\\ND000001.TIC"
                         "\nDirectory C:\\Tick created."
                         "\nAnnouncing Arrived files.";
    std::string texts2 = NO_PENDING + NO_INBOUND;
    EXPECT_EQ(point.dir.read("first.out"), READING + DATE_LINE + texts1 + "\n");
    EXPECT_EQ(point.dir.read("second.out"), WAITING + READING + DATE_LINE + texts2 + "\n");
    // One run after the other: the log holds the whole first run, then the second.
    EXPECT_EQ(point.dir.read("Garvelin.log"), crlf(DATE_LINE + texts1 + DATE_LINE + texts2));
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(point.dir.read("Files/Nodediff/NODEDIFF.A12"), "0123456789");
    EXPECT_EQ(listing(point.dir, "Tick"), "ND000001.TIC");
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
    EXPECT_NE(point.dir.read("Files/ALLFILES.LST")
                  .find("NODEDIFF.A12      10 Oct- 5-1996 Weekly diff\r\n"),
              std::string::npos);
}

// A second run stopped while it waits for the first: it says so and ends with 128 + SIGTERM,
// having touched nothing; the first run goes on to its end. (No faketime: it would be the process
// that the signal reaches.)
TEST(TwoRuns, SignalWhileWaitingEndsTheSecond) {
    PointSystem point("PAUSE Y\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    std::vector<std::string> command = {GARVELIN_BINARY};
    std::vector<std::string> environment = {"GARVELIN_DRIVE_C=" + point.dir.path()};
    pid_t first = startprocess(command, point.dir.path(), environment, point.dir.host("1.out"));
    ASSERT_TRUE(
        waitfor([&] { return point.dir.read("1.out").find("\nDate: ") != std::string::npos; }));
    pid_t second = startprocess(command, point.dir.path(), environment, point.dir.host("2.out"));
    ASSERT_TRUE(waitfor([&] { return point.dir.read("2.out") == WAITING; }));
    kill(second, SIGTERM);
    int status2 = waitprocess(second);
    EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 128 + SIGTERM) << status2;
    EXPECT_EQ(point.dir.read("2.out"), WAITING + "\nStopped by SIGTERM.\n");
    int status1 = waitprocess(first);
    EXPECT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0) << status1;
    std::string log = point.dir.read("Garvelin.log");
    EXPECT_EQ(log.find("\nDate: ", log.find("\nDate: ") + 1), std::string::npos)
        << "the second run wrote to the log";
    EXPECT_EQ(point.dir.read("Files/Nodediff/NODEDIFF.A12"), "0123456789");
}

// A lock file that cannot be made and locked as a regular file stops the run before it touches
// anything: no screen, no log, no file moved, exit code 1.
TEST(RunLock, FailsClosed) {
    namespace fs = std::filesystem;
    struct Case {
        const char *what;
        void (*make)(const std::string &lockfile);
        const char *why;
    } cases[] = {
        {"a directory", [](const std::string &l) { fs::create_directory(l); }, "Is a directory"},
        {"a dangling symbolic link",
         [](const std::string &l) { fs::create_symlink("nowhere/Garvelin.lck", l); },
         "It is a symbolic link"},
        {"a symbolic link to a file",
         [](const std::string &l) { fs::create_symlink("FileEcho.cfg", l); },
         "It is a symbolic link"},
        {"a FIFO", [](const std::string &l) { mkfifo(l.c_str(), 0644); },
         "It is not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PointSystem point;
        point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
        point.file("In/NODEDIFF.A12", "0123456789");
        c.make(point.dir.host("Garvelin.lck"));
        ProgramResult result = point.run();
        EXPECT_EQ(result.exitcode, 1);
        EXPECT_EQ(result.output,
                  "\nCannot lock Garvelin.lck: " + std::string(c.why) + ". Nothing was done.\n");
        EXPECT_EQ(listing(point.dir, "."),
                  "FileEcho.cfg Garvelin.cfg Garvelin.lck In Mail Pending");
        EXPECT_EQ(listing(point.dir, "In"), "ND000001.TIC NODEDIFF.A12");
        EXPECT_EQ(listing(point.dir, "Mail"), "");
    }
}

// The lock file tells how the last run ended. Only after a run that ended cleanly is there no
// search for the hidden files that a run stopped by force leaves; a run that ends on a fault
// leaves no mark.
TEST(RunLock, MarksACleanEnd) {
    const std::string MARK = "Ended cleanly.\n", LEFT = ".gv99999-1";
    struct Case {
        const char *what;
        std::optional<std::string> lockfile; // before the run, none: no lock file
        bool arealist;                       // the file-area list is there
        int exitcode;
        bool leftremoved;
        std::string lockafter;
    } cases[] = {
        {"no lock file yet", std::nullopt, true, 0, true, MARK},
        {"after a stop by force", "", true, 0, true, MARK},
        {"after a clean end", MARK, true, 0, false, MARK},
        {"a longer text than the mark", MARK + "x", true, 0, true, MARK},
        {"a fault after a clean end", MARK, false, 1, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PointSystem point;
        point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
        point.file("In/NODEDIFF.A12", "0123456789");
        point.file("In/" + LEFT, "half a copy");
        if (c.lockfile)
            point.dir.write("Garvelin.lck", *c.lockfile);
        if (!c.arealist)
            std::filesystem::remove(point.dir.host("FileEcho.cfg"));
        ProgramResult result = point.run();
        EXPECT_EQ(result.exitcode, c.exitcode) << result.output;
        EXPECT_EQ(point.dir.exists("In/" + LEFT), !c.leftremoved);
        EXPECT_EQ(point.dir.read("Garvelin.lck"), c.lockafter);
    }
}

} // namespace
