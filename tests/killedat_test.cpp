// Whole runs killed by strace at exact points, then run again: the conversion of FILE_ID
// listings killed before each of its changes, and a run killed as it removes an announced
// report file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/crlf.h"
#include "support/pointsystem.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Two listings, the first with a description of two lines, for three files of the FILE_ID
// area, which files into a directory of its own.
void buildpoint(const TempDir &dir) {
    dir.write("Garvelin.cfg", crlf(std::string(POINT_PATHS) + "FILE_ID Y\n"));
    dir.write("FileEcho.cfg",
              crlf("FILE_ID \"Local files\" C:\\Files\\Local C:\\Files\\LOCAL.LST\n"));
    dir.write("In/FILE_ID.1", crlf("README.TXT   Read me first\n"
                                   "             and then the rest\n"
                                   "OTHER.TXT    The other one\n"));
    dir.write("In/FILE_ID.2", crlf("THIRD.TXT    The third one\n"));
    dir.write("In/README.TXT", "read me");
    dir.write("In/OTHER.TXT", "other");
    dir.write("In/THIRD.TXT", "third");
    fs::create_directories(dir.host("Mail"));
}

// Runs Garvelin in the point system, under strace with `strace` as its options when given.
void run(const TempDir &dir, const std::string &strace = "") {
    std::string prefix = strace.empty() ? "" : "strace -f -qq " + strace + " ";
    shelloutput("cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
                " " + prefix + shellquote(GARVELIN_BINARY) + " >/dev/null 2>&1");
}

std::vector<std::string> names(const TempDir &dir, const std::string &directory) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(dir.host(directory), error))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// How often a line of the stored messages begins with each name.
std::map<std::string, int> announced(const TempDir &dir, const std::vector<std::string> &files) {
    std::map<std::string, int> counts;
    for (const std::string &message : names(dir, "Mail")) {
        std::string text = dir.read("Mail/" + message);
        for (const std::string &name : files)
            for (std::size_t at = text.find("\r" + name); at != std::string::npos;
                 at = text.find("\r" + name, at + 1))
                ++counts[name];
    }
    return counts;
}

// The number of calls of `call` in a clean run.
int callsofcleanrun(const std::string &call) {
    TempDir dir;
    buildpoint(dir);
    std::string trace = dir.host("calls.txt");
    run(dir, "-e trace=" + call + " -o " + shellquote(trace));
    return std::stoi(shelloutput("grep -c '^[0-9]* *" + call + "(' " + shellquote(trace)));
}

} // namespace

// Every entry of every listing becomes one tick file and one announcement, wherever the
// conversion was killed: before each tick file is written, named or synced, and before each
// listing is removed.
TEST(KilledAt, EveryChangeOfTheFileIdConversion) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    const std::vector<std::string> FILES = {"README.TXT", "OTHER.TXT", "THIRD.TXT"};
    const std::vector<std::string> CALLS = {"openat", "write",     "rename",
                                            "unlink", "fdatasync", "fsync"};
    int tried = 0;
    for (const std::string &call : CALLS) {
        int calls = callsofcleanrun(call);
        for (int when = 1; when <= calls; ++when) {
            TempDir dir;
            buildpoint(dir);
            std::string point = "inject=" + call + ":signal=KILL:when=" + std::to_string(when);
            run(dir, "-o /dev/null -e " + point);
            run(dir);
            ++tried;
            EXPECT_EQ(names(dir, "Tick"),
                      (std::vector<std::string>{"GRVL0001.TIC", "GRVL0002.TIC", "GRVL0003.TIC"}))
                << point;
            EXPECT_EQ(names(dir, "Files/Local"),
                      (std::vector<std::string>{"OTHER.TXT", "README.TXT", "THIRD.TXT"}))
                << point;
            EXPECT_EQ(names(dir, "In"), std::vector<std::string>{}) << point;
            EXPECT_FALSE(fs::exists(dir.host("Dupes"))) << point;
            EXPECT_FALSE(fs::exists(dir.host("Bad"))) << point;
            EXPECT_EQ(
                announced(dir, FILES),
                (std::map<std::string, int>{{"OTHER.TXT", 1}, {"README.TXT", 1}, {"THIRD.TXT", 1}}))
                << point;
        }
    }
    EXPECT_GT(tried, 50);
}

// A run killed as it removes the known report whose message it has written, before the message
// is named, leaves the report file and the hidden message; the next run removes both and
// announces the files once.
TEST(KilledAt, RemovalOfAnAnnouncedReport) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    buildpoint(dir);
    run(dir, "-o /dev/null -P 'KNOWN.$GV' -e inject=unlink:signal=KILL:when=1");
    ASSERT_TRUE(fs::exists(dir.host("KNOWN.$GV")));
    run(dir);
    EXPECT_FALSE(fs::exists(dir.host("KNOWN.$GV")));
    EXPECT_FALSE(fs::exists(dir.host("Garvelin.jnl")));
    EXPECT_EQ(names(dir, "Mail"), std::vector<std::string>{"2.msg"});
}
