// Durability (SYNC): whole runs under strace, counting the calls that put data on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/crlf.h"
#include "support/pointsystem.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int AREAS = 20;

// A point system with 20 areas, each with its own directory and all-files list, and `ticks`
// ticks spread over them in the inbound directory.
void buildpoint(const TempDir &dir, int ticks, const std::string &settings) {
    dir.write("Garvelin.cfg", crlf(POINT_PATHS + settings));
    std::string areas;
    for (int a = 1; a <= AREAS; ++a)
        areas += "AREA" + std::to_string(a) + " \"Area\" C:\\Files\\A" + std::to_string(a) +
                 " C:\\Files\\A" + std::to_string(a) + "\\FILES.LST\n";
    dir.write("FileEcho.cfg", crlf(areas));
    for (const char *directory : {"In", "Pending", "Mail"})
        fs::create_directories(dir.host(directory));
    for (int t = 1; t <= ticks; ++t) {
        std::string name = "F" + std::to_string(100000 + t);
        dir.write("In/" + name + ".ZIP", "contents of " + name);
        dir.write("In/" + name + ".TIC", crlf("Area AREA" + std::to_string(t % AREAS + 1) +
                                              "\nFile " + name + ".ZIP\nDesc A file\n"));
    }
}

// The number of fsync, fdatasync, syncfs and sync calls of one run on such a point system (of
// the `calls` given).
int synccalls(int ticks, const std::string &settings = "",
              const std::string &calls = "fsync,fdatasync,syncfs,sync") {
    TempDir dir;
    buildpoint(dir, ticks, settings);
    std::string trace = dir.host("trace.txt");
    std::string command =
        "cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
        " strace -f -qq -e trace=" + calls + " -o " + shellquote(trace) + " " +
        shellquote(GARVELIN_BINARY) + " >/dev/null 2>&1; grep -c sync " + shellquote(trace);
    return std::stoi(shelloutput(command));
}

// The records of a pass are synced once before its moves, and an announcement waits only for the
// directories of its own files: the syncs grow with the areas, lists and messages.
TEST(Sync, CallsGrowWithThePublishedFilesNotWithTheTicksMovedByRename) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    int few = synccalls(10), many = synccalls(149);
    EXPECT_GT(few, 0);
    EXPECT_LE(many, 2 * few) << "10 ticks: " << few << " syncs, 149 ticks: " << many;
}

// A burst taken in rounds syncs the directories it changed once per settling, not once per round
// (each round of 149 ticks touches every area directory).
TEST(Sync, DirectorySyncsOfABurstDoNotGrowWithItsRounds) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    int one = synccalls(149, "ROUNDS 1\n", "fsync");
    int four = synccalls(4 * 149, "ROUNDS 0\n", "fsync");
    EXPECT_GT(one, AREAS);
    EXPECT_LE(four, one + 10) << "one round: " << one << " directory syncs, four: " << four;
}

// The journal's syncs of one run with `ticks` ticks spread over the areas.
int journalsyncs(int ticks) {
    TempDir dir;
    buildpoint(dir, ticks, "");
    std::string trace = dir.host("trace.txt");
    std::string command = "cd " + shellquote(dir.path()) +
                          " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
                          " strace -f -qq -y -e trace=fsync,fdatasync -o " + shellquote(trace) +
                          " " + shellquote(GARVELIN_BINARY) + " >/dev/null 2>&1; grep -c " +
                          shellquote("Garvelin.jnl>") + " " + shellquote(trace);
    return std::stoi(shelloutput(command));
}

// The lists rewritten in a run are named in the journal together, with one sync: the journal's
// syncs do not grow with the lists.
TEST(Sync, ListsAreNamedInTheJournalWithOneSync) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    int two = journalsyncs(2), twenty = journalsyncs(AREAS);
    EXPECT_GT(two, 0);
    EXPECT_EQ(twenty, two) << "2 lists: " << two << " journal syncs, 20 lists: " << twenty;
}

// The directory that holds `path` (absolute, or relative to `cwd`).
std::string directoryof(const std::string &path, const std::string &cwd) {
    std::string absolute = path.front() == '/' ? path : cwd + "/" + path;
    return absolute.substr(0, absolute.rfind('/'));
}

// The quoted strings of a strace line, in order, as strace escapes them. A string's bytes can hold
// an escaped quote (\"); a string that the line cuts off ends the list.
std::vector<std::string> quotedstrings(const std::string &line) {
    std::vector<std::string> strings;
    std::size_t at = line.find('"');
    while (at != std::string::npos) {
        std::size_t end = at + 1;
        while (end < line.size() && line[end] != '"')
            end += line[end] == '\\' ? 2 : 1;
        if (end >= line.size())
            break;
        strings.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return strings;
}

// A mark in the journal tells the next run that a step is done, and a power cut can keep the mark
// while it loses directory changes not yet synced: no mark is written while a change made before
// it waits for the sync of its directory.
TEST(Sync, MarksAreWrittenOnlyOnceTheChangesBeforeThemAreSynced) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    buildpoint(dir, 10, "");
    std::string trace = dir.host("trace.txt");
    shelloutput("cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
                " strace -f -qq -y -s 200 -e trace=rename,renameat2,linkat,unlink,mkdir,fsync,write"
                " -o " +
                shellquote(trace) + " " + shellquote(GARVELIN_BINARY) + " >/dev/null 2>&1");
    std::ifstream in(trace);
    std::set<std::string> unsynced;
    int marks = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(") = -1") != std::string::npos)
            continue;
        std::vector<std::string> paths = quotedstrings(line);
        if (line.find(" rename(") != std::string::npos ||
            line.find(" renameat2(") != std::string::npos ||
            line.find(" linkat(") != std::string::npos) {
            for (std::size_t i = line.find(" linkat(") != std::string::npos ? 1 : 0;
                 i < paths.size(); ++i)
                unsynced.insert(directoryof(paths[i], dir.path()));
        } else if (line.find(" unlink(") != std::string::npos ||
                   line.find(" mkdir(") != std::string::npos) {
            unsynced.insert(directoryof(paths.at(0), dir.path()));
        } else if (std::size_t at = line.find(" fsync("); at != std::string::npos) {
            std::size_t open = line.find('<', at), close = line.find('>', open);
            unsynced.erase(line.substr(open + 1, close - open - 1));
        } else if (line.find("Garvelin.jnl>, \"") != std::string::npos) {
            std::string bytes = paths.at(0);
            for (const char *mark : {"V\\t", "T\\t", "S\\t"})
                if (bytes.rfind(mark, 0) == 0 ||
                    bytes.find("\\n" + std::string(mark)) != std::string::npos) {
                    ++marks;
                    EXPECT_TRUE(unsynced.empty())
                        << line << "\nwhile waiting: " << *unsynced.begin();
                }
        }
    }
    EXPECT_GT(marks, 0);
}

TEST(Sync, OffLeavesEverySyncOut) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    EXPECT_EQ(synccalls(10, "SYNC N\n"), 0);
}

// A tick file holds the uplink's password: a copy to another drive keeps the permission bits of
// both the tick file and the arrived file.
TEST(Sync, CopyToAnotherDriveKeepsThePermissionBits) {
    TempDir dir;
    dir.write("Garvelin.cfg", crlf("ADDRESS 2:280/1234.5\n"
                                   "INBOUND C:\\In\n"
                                   "UNKNOWNAREA C:\\Pending\n"
                                   "TICKDEST D:\\Tick\n"
                                   "MESSAGEBASE C:\\Mail\n"
                                   "FILEAREADESC C:\\FileEcho.cfg\n"
                                   "DELETETICK N\n"));
    dir.write("FileEcho.cfg", crlf("NODEDIFF \"Nodelist\" D:\\Files D:\\Files\\FILES.LST\n"));
    for (const char *directory : {"In", "Pending", "Mail", "D/Tick", "D/Files"})
        fs::create_directories(dir.host(directory));
    dir.write("In/NODEDIFF.A01", "nodelist difference");
    dir.write("In/ND000001.TIC", crlf("Area NODEDIFF\nFile NODEDIFF.A01\nPw secret\n"));
    chmod(dir.host("In/ND000001.TIC").c_str(), 0600);
    chmod(dir.host("In/NODEDIFF.A01").c_str(), 0640);
    shelloutput("cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
                " GARVELIN_DRIVE_D=" + shellquote(dir.host("D")) + " " +
                shellquote(GARVELIN_BINARY) + " >/dev/null 2>&1");
    struct stat tick, file;
    ASSERT_EQ(stat(dir.host("D/Tick/ND000001.TIC").c_str(), &tick), 0);
    ASSERT_EQ(stat(dir.host("D/Files/NODEDIFF.A01").c_str(), &file), 0);
    EXPECT_EQ(tick.st_mode & 0777, 0600u);
    EXPECT_EQ(file.st_mode & 0777, 0640u);
    EXPECT_FALSE(fs::exists(dir.host("In/ND000001.TIC")));
}

} // namespace
