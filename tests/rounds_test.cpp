// ROUNDS: one run of many rounds leaves the tree that repeated runs of one round leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/format.h"
#include "support/pointsystem.h"

namespace fs = std::filesystem;

namespace {

constexpr int TICKS = 400; // nearly three rounds of the 149 ticks a scan takes

std::string number(int i) {
    return format("%07d", i);
}

// 400 ticks of every kind: filed in two areas that share a list, files sent again and files
// that replace files of earlier rounds (so each round's list changes see the earlier rounds'),
// dupes, bad ticks without their file and ticks of an unlisted area that wait in the pending
// directory.
void fourhundredticks(const PointSystem &point) {
    for (int i = 0; i < TICKS; ++i) {
        std::string tickfile = "In/T" + number(i) + ".TIC";
        std::string origin = "Origin 2:280/1\nPath 2:280/1\n";
        std::string area = i % 2 == 0 ? "NODEDIFF" : "FIDONEWS";
        std::string file = "F" + number(i) + ".ZIP";
        std::string extra;
        switch (i % 8) {
        case 0:
            area = "GAMES";
            break;
        case 1: // its file never arrives
            point.tick(tickfile, "Area FIDONEWS\nFile MISSING" + number(i).substr(4) + ".ZIP\n" +
                                     origin + "Desc Lost\n");
            continue;
        case 3: // the file of the tick before it once more: a dupe
            area = "NODEDIFF";
            file = "F" + number(i - 1) + ".ZIP";
            break;
        case 4: // replaces a file of an earlier round
            if (i >= 200)
                extra = "Replaces F" + number(i - 200) + ".ZIP\n";
            break;
        case 5: // sends a file of an earlier round again
            if (i >= 163) {
                area = "NODEDIFF";
                file = "F" + number(i - 163) + ".ZIP";
            }
            break;
        }
        point.tick(tickfile, "Area " + area + "\nFile " + file + "\n" + origin + "Desc File " +
                                 number(i) + "\n" + extra);
        point.file("In/" + file, "bytes of tick " + number(i));
    }
}

// Every file under the root by its path, with its bytes (the clock is frozen: dates and MSGID
// serials come out the same).
std::map<std::string, std::string> tree(const TempDir &dir) {
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(dir.path())) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), dir.path()).string();
        files[relative] = dir.read(relative);
    }
    return files;
}

// The log of several runs as one run of rounds writes it: the date line once.
std::string asonerun(std::string log) {
    const std::string date = crlf(DATE_LINE);
    for (std::size_t at = log.find(date, date.size()); at != std::string::npos;
         at = log.find(date, at))
        log.erase(at, date.size());
    return log;
}

void expectsametrees(const std::map<std::string, std::string> &rounds,
                     const std::map<std::string, std::string> &runs) {
    for (const auto &[path, bytes] : runs) {
        auto found = rounds.find(path);
        if (found == rounds.end())
            ADD_FAILURE() << path << " is missing after the run of rounds";
        else
            EXPECT_TRUE(found->second == bytes) << path << " differs";
    }
    for (const auto &[path, bytes] : rounds)
        EXPECT_TRUE(runs.count(path) == 1) << path << " is only there after the run of rounds";
}

// One configuration as two point systems: one run with ROUNDS 0 and runs with ROUNDS 1 until
// one takes no tick.
// `announced`: the directory that holds the announcements and what it must hold after the run of
// rounds ("": some announcement).
void expectroundsasruns(const std::string &settings, const std::string &announced,
                        const std::string &announcements) {
    if (!commandavailable("faketime"))
        GTEST_SKIP() << "faketime is not installed";
    PointSystem rounds(settings + "ROUNDS 0\n");
    PointSystem runs(settings + "ROUNDS 1\n");
    fourhundredticks(rounds);
    fourhundredticks(runs);

    ProgramResult all = rounds.run();
    ASSERT_EQ(all.exitcode, 0) << all.errors;
    int count = 0;
    std::string lastlog;
    while (true) {
        ProgramResult one = runs.run();
        ASSERT_EQ(one.exitcode, 0) << one.errors;
        ++count;
        ASSERT_LT(count, 10) << "the runs never end";
        std::string log = runs.dir.read("Garvelin.log");
        std::string added = log.substr(lastlog.size());
        lastlog = log;
        // A run that took no tick: no tick file left its directory.
        if (added.find("moving to C:\\Tick\\") == std::string::npos &&
            added.find("moving to C:\\Dupes\\") == std::string::npos &&
            added.find("moving to C:\\Bad\\") == std::string::npos &&
            added.find("moving to C:\\Pending\\") == std::string::npos)
            break;
    }
    EXPECT_EQ(count, 4); // three rounds of ticks and one that takes none
    if (!announcements.empty())
        EXPECT_EQ(listing(rounds.dir, announced), announcements);
    else
        EXPECT_NE(listing(rounds.dir, announced), "");
    EXPECT_EQ(listing(runs.dir, "In").find(".TIC"), std::string::npos);
    std::string log = rounds.dir.read("Garvelin.log");
    EXPECT_EQ(log, asonerun(runs.dir.read("Garvelin.log")));
    std::map<std::string, std::string> after = tree(rounds.dir);
    std::map<std::string, std::string> expected = tree(runs.dir);
    for (const char *own : {"Garvelin.log", "Garvelin.cfg"}) {
        after.erase(own);
        expected.erase(own);
    }
    expectsametrees(after, expected);
}

TEST(Rounds, RoundsUntilNoTickLeaveTheTreeOfRepeatedRuns) {
    expectroundsasruns("REPLACES Y\n", "Mail", "");
}

TEST(Rounds, EachRoundSendsItsOwnPacket) {
    expectroundsasruns("REPLACES Y\nPKT Y\nPKTAREA FILEBOT\n", "In", "GV1.pkt GV2.pkt GV3.pkt");
}

} // namespace
