// Real runs stopped by SIGINT, SIGTERM and SIGHUP: each ends at a safe point through the clean-up,
// says and logs why, and exits with 128 + the signal's number (not killed by it).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "support/pointsystem.h"
#include "support/process.h"

namespace {

bool endswith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The hidden temporary files anywhere below the point system.
std::string temporaries(const TempDir &dir) {
    std::string found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(".gv", 0) == 0)
            found += entry.path().string() + " ";
    return found;
}

TEST(StopSignals, RunEndsAtASafePointWithItsExitCode) {
    const std::pair<int, std::string> signals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &[signal, name] : signals) {
        SCOPED_TRACE(name);
        // PAUSE Y: half a second after each activity text, so the run is still at work.
        PointSystem point("PAUSE Y\n");
        point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
        point.file("In/NODEDIFF.A12", "0123456789");
        pid_t run =
            startprocess({GARVELIN_BINARY}, point.dir.path(),
                         {"GARVELIN_DRIVE_C=" + point.dir.path()}, point.dir.host("run.out"));
        ASSERT_TRUE(waitfor(
            [&] { return point.dir.read("run.out").find("\nDate: ") != std::string::npos; }));
        kill(run, signal);
        int status = waitprocess(run);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        std::string stopped = "\nStopped by " + name + ".";
        EXPECT_TRUE(endswith(point.dir.read("run.out"), stopped + "\n"))
            << point.dir.read("run.out");
        EXPECT_TRUE(endswith(point.dir.read("Garvelin.log"), crlf(stopped)))
            << point.dir.read("Garvelin.log");
        EXPECT_NE(point.dir.exists("In/NODEDIFF.A12"),
                  point.dir.exists("Files/Nodediff/NODEDIFF.A12"));
        EXPECT_EQ(temporaries(point.dir), "");
    }
}

// A signal that whoever started the run ignores (nohup) stays ignored: the run goes on to its end.
TEST(StopSignals, OneIgnoredByTheStarterStaysIgnored) {
    PointSystem point("PAUSE Y\n");
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    auto previous = std::signal(SIGHUP, SIG_IGN); // the child inherits it through exec
    pid_t run = startprocess({GARVELIN_BINARY}, point.dir.path(),
                             {"GARVELIN_DRIVE_C=" + point.dir.path()}, point.dir.host("run.out"));
    std::signal(SIGHUP, previous);
    ASSERT_TRUE(
        waitfor([&] { return point.dir.read("run.out").find("\nDate: ") != std::string::npos; }));
    kill(run, SIGHUP);
    int status = waitprocess(run);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << point.dir.read("run.out");
    EXPECT_TRUE(point.dir.exists("Files/Nodediff/NODEDIFF.A12"));
}

} // namespace
