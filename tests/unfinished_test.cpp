// The next run removes the hidden temporary files that a run stopped by force left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/unfinished.h"
#include "support/testrun.h"

namespace {

class Unfinished : public ::testing::Test, protected TestRun {
  protected:
    // Gives six settings a directory each. The area list is named here too, but a test has to
    // write the file itself if it wants one.
    Unfinished() {
        const std::pair<int, const char *> directories[] = {
            {INBOUND, "C:\\In\\"},    {MESSAGEBASE, "C:\\Mail\\"}, {UNKNOWNAREA, "C:\\Pending\\"},
            {TICKDEST, "C:\\Tick\\"}, {BADTICKS, "C:\\Bad\\"},     {DUPES, "C:\\Dupes\\"}};
        for (const auto &[slot, directory] : directories)
            run.settings.set(slot, directory);
        run.settings.set(FILEAREADESC, "C:\\FileEcho.cfg");
    }
};

TEST_F(Unfinished, RemovedInEveryDirectoryWrittenTo) {
    // FAULTY has no list file, so its directory is not visited. GAMES.LST has no path and stands
    // for the current directory, where .gv19-20 waits. NONE names a directory that does not exist,
    // which must pass without a text.
    dir.write("FileEcho.cfg", "; areas\n"
                              "NODEDIFF \"Nodes\" C:\\Files\\Nodes C:\\Lists\\NODES.LST\n"
                              "FAULTY \"No list\" C:\\Faulty\\\n"
                              "GAMES \"Games\" C:\\Games\\ GAMES.LST\n"
                              "CASED \"Cased\" C:\\cased\\Dir\\ C:\\cased\\CASED.LST\n"
                              "NONE \"None yet\" C:\\Files\\None\\ C:\\Files\\NONE.LST\n");
    const char *const temporaries[] = {
        "In/.gv12-1",     "In/.gv12-2",        "Mail/.gv3-4",    "Pending/.gv5-6",
        "Tick/.gv7-8",    "Bad/.gv9-10",       "Dupes/.gv11-12", "Files/Nodes/.gv13-14",
        "Lists/.gv15-16", "Games/.gv17-18",    ".gv19-20",       "Faulty/.gv21-22",
        "Other/.gv23-24", "Cased/DIR/.gv25-26"};
    for (const char *name : temporaries)
        dir.write(name, "unfinished");
    dir.write("In/GV1.pkt", "finished");

    removeunfinishedfiles(run);
    // The texts come in byte order of the paths: the one without a drive is first, as "." sorts
    // before "C", and C:\cased is last, as small letters follow capitals.
    EXPECT_EQ(terminal.all(), "\nRemoved unfinished file .gv19-20."
                              "\nRemoved unfinished file C:\\Bad\\.gv9-10."
                              "\nRemoved unfinished file C:\\Dupes\\.gv11-12."
                              "\nRemoved unfinished file C:\\Files\\Nodes\\.gv13-14."
                              "\nRemoved unfinished file C:\\Games\\.gv17-18."
                              "\nRemoved unfinished file C:\\In\\.gv12-1."
                              "\nRemoved unfinished file C:\\In\\.gv12-2."
                              "\nRemoved unfinished file C:\\Lists\\.gv15-16."
                              "\nRemoved unfinished file C:\\Mail\\.gv3-4."
                              "\nRemoved unfinished file C:\\Pending\\.gv5-6."
                              "\nRemoved unfinished file C:\\Tick\\.gv7-8."
                              "\nRemoved unfinished file C:\\cased\\Dir\\.gv25-26.");
    // Directories of faulty lines and others are no places the run writes to.
    EXPECT_TRUE(dir.exists("Faulty/.gv21-22"));
    EXPECT_TRUE(dir.exists("Other/.gv23-24"));
    EXPECT_TRUE(dir.exists("In/GV1.pkt"));

    // A second call finds nothing left and says nothing.
    terminal.texts.clear();
    removeunfinishedfiles(run);
    EXPECT_TRUE(terminal.texts.empty());
}

TEST_F(Unfinished, SettingsDirectoriesWithoutFileAreaList) {
    // No FileEcho.cfg is written here: the directories of the settings are cleaned without it, and
    // an empty temporary file goes like a filled one.
    dir.write("In/.gv1-1", "");
    removeunfinishedfiles(run);
    EXPECT_EQ(terminal.all(), "\nRemoved unfinished file C:\\In\\.gv1-1.");
}

} // namespace
