// The ticks that wait in the bad-tick directory for their files, and taking them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "journal/line.h"
#include "process/lateticks.h"
#include "support/testrun.h"

namespace fs = std::filesystem;

namespace {

struct LateRun : TestRun {
    LateRun() {
        set(INBOUND, "C:\\In\\");
        set(BADTICKS, "C:\\Bad\\");
        for (const char *d : {"In", "Bad"})
            fs::create_directories(dir.host(d));
    }
    void remember(const std::string &tickname, const std::string &filename) {
        rememberlatetick(run.disk, run.console, {tickname, filename});
    }
    void takeback() { takebacklateticks(run.settings, run.disk, run.console); }
};

TEST(LateTicks, AreRememberedOncePerTickFile) {
    LateRun r;
    r.remember("A.TIC", "A.ZIP");
    r.remember("B.TIC", "B.ZIP");
    // A later tick of the same name replaces the earlier one in the bad-tick directory.
    r.remember("a.tic", "OTHER.ZIP");
    EXPECT_EQ(readlateticks(r.run.disk, LATE_FILE),
              (std::vector<LateTick>{{"B.TIC", "B.ZIP"}, {"a.tic", "OTHER.ZIP"}}));
    EXPECT_EQ(r.names("."), (std::vector<std::string>{"Bad", "Garvelin.late", "In"}));
}

TEST(LateTicks, ALineCutShortOrEditedIsSkipped) {
    LateRun r;
    std::string kept = encodejournalline({"W", "K.TIC", "K.ZIP"});
    std::string edited = encodejournalline({"W", "E.TIC", "E.ZIP"});
    edited[2] = 'X';
    std::string cut = encodejournalline({"W", "C.TIC", "C.ZIP"});
    cut.resize(cut.size() - 1);
    r.dir.write(LATE_FILE, kept + edited + cut);
    EXPECT_EQ(readlateticks(r.run.disk, LATE_FILE), (std::vector<LateTick>{{"K.TIC", "K.ZIP"}}));
}

TEST(LateTicks, OnlyTicksWhoseFilesHaveArrivedComeBack) {
    LateRun r;
    r.dir.write("Bad/HERE.TIC", "Area A\r\nFile HERE.ZIP\r\n");
    r.dir.write("In/here.zip", "here");
    r.dir.write("Bad/WAIT.TIC", "Area A\r\nFile WAIT.ZIP\r\n");
    r.dir.write("Bad/TAKEN.TIC", "Area A\r\nFile TAKEN.ZIP\r\n");
    r.dir.write("In/TAKEN.ZIP", "taken");
    r.dir.write("In/TAKEN.TIC", "a new tick of that name");
    r.remember("HERE.TIC", "HERE.ZIP");
    r.remember("WAIT.TIC", "WAIT.ZIP");
    r.remember("TAKEN.TIC", "TAKEN.ZIP");
    r.remember("GONE.TIC", "GONE.ZIP"); // removed from the bad-tick directory by the sysop
    r.dir.write("In/GONE.ZIP", "gone");
    r.takeback();
    EXPECT_EQ(r.names("In"), (std::vector<std::string>{"GONE.ZIP", "HERE.TIC", "TAKEN.TIC",
                                                       "TAKEN.ZIP", "here.zip"}));
    EXPECT_EQ(r.dir.read("In/TAKEN.TIC"), "a new tick of that name");
    EXPECT_EQ(r.names("Bad"), (std::vector<std::string>{"TAKEN.TIC", "WAIT.TIC"}));
    EXPECT_EQ(readlateticks(r.run.disk, LATE_FILE),
              (std::vector<LateTick>{{"WAIT.TIC", "WAIT.ZIP"}, {"TAKEN.TIC", "TAKEN.ZIP"}}));
    EXPECT_EQ(r.terminal.texts.front(), "\nThe file HERE.ZIP of bad tick HERE.TIC has arrived.");

    r.dir.write("In/WAIT.ZIP", "wait");
    fs::remove(r.dir.host("In/TAKEN.TIC"));
    r.takeback();
    EXPECT_EQ(r.names("Bad"), std::vector<std::string>{});
    EXPECT_FALSE(r.dir.exists(LATE_FILE));
}

// The look at the bad-tick directory is by the names remembered: however many files it holds, a
// take-back reads no directory but the inbound's (to find a free name for the tick there).
TEST(LateTicks, TakingBackReadsNoDirectory) {
    for (int others : {0, 500}) {
        LateRun r;
        for (int i = 0; i < others; ++i)
            r.dir.write("Bad/B" + std::to_string(i) + ".TIC", "old");
        r.dir.write("Bad/LATE.TIC", "Area A\r\nFile LATE.ZIP\r\n");
        r.dir.write("In/LATE.ZIP", "late");
        r.remember("LATE.TIC", "LATE.ZIP");
        r.run.disk.entries(r.dir.host("In"));
        std::size_t before = r.run.disk.directoryreads();
        r.takeback();
        EXPECT_TRUE(r.dir.exists("In/LATE.TIC"));
        EXPECT_EQ(r.run.disk.directoryreads(), before) << others;
    }
}

} // namespace
