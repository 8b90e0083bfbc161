/*
 * Looks up areas by name in a list file with seekarea and checks the Area found and the messages
 * shown. Most rules are rows of LookupCase: one parameterized test writes the row's list, looks
 * the name up twice and compares both results. The tests after the tables change the list between
 * lookups, to check that a kept copy is dropped when the file changes, except within an
 * AreaLookupStep, which holds on to one state of it. The last ones cover a missing list, which
 * ends the run by an exception, and checkline alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/arealookup.h"
#include "driver/run.h"
#include "platform/runended.h"
#include "support/testrun.h"

namespace {

// Shown once by each lookup that meets a broken line, with the leading line feed as part of the
// text.
const std::string FAULTY = "\nError in configfile, area will be treated as unknown!";

// TestRun brings the run, its recording terminal and the directory that stands for drive C:. The
// setting names the list by its DOS path, while list writes it as FileEcho.cfg in that directory
// and dir.host gives its path on the host.
class AreaLookup : public ::testing::Test, protected TestRun {
  protected:
    AreaLookup() { run.settings.set(FILEAREADESC, "C:\\FileEcho.cfg"); }
    void list(const std::string &text) { dir.write("FileEcho.cfg", text); }
    // Writes the list with a modification time an hour back, so that lookups keep it; the time.
    std::filesystem::file_time_type agedlist(const std::string &text) {
        namespace fs = std::filesystem;
        // Writing sets the modification time to now, so the time has to be moved back after it. A
        // test can set the returned time again to hide a later edit.
        list(text);
        fs::path file = dir.host("FileEcho.cfg");
        fs::file_time_type aged = fs::last_write_time(file) - std::chrono::hours(1);
        fs::last_write_time(file, aged);
        return aged;
    }
    bool found(const std::string &areaname) {
        return seekarea(run.areas, run.console, areaname).has_value();
    }
};

// One row: a list, a name to seek and what must come of it. Rows are filled by position, so the
// order of the fields matters.
struct LookupCase {
    const char *what;
    // A line is a name, a quoted description, a destination and an all-files path. A ";" starts a
    // comment except inside the quotes. Lines are cut at 255 characters: "; " and 253 x's fill one
    // exactly, so the GAMES entry right behind them is read as a new line.
    std::string list;
    // Matches a listed name that begins with it, whatever the case, and the first such line wins:
    // GAMES finds GAMESPC if that comes first, and "g" finds GAMES. GAMESX does not find GAMES,
    // and an empty name finds nothing.
    std::string areaname;
    // 1 if the area is to be found, 0 if not. A broken line met on the way ends the lookup with 0,
    // even when a good GAMES line follows.
    int result;
    // Comes with its closing separator, which counts towards the limit of 79: "C:\" and 75 letters
    // make 78, and the added backslash fills it. With 76 letters it would be 80, and the line is
    // faulty.
    std::string filedest; // expected only when found
    // From 1 to 68 characters; an empty description makes the line faulty, as does one of 69.
    std::string fileechodesc;
    // Up to 79 characters: "C:\" and 76 letters fit, 77 do not. Something must follow the path, so
    // a list that ends right behind it is faulty.
    std::string allfiles;
    // What a single lookup shows. A name that is just not listed gives no message.
    std::vector<std::string> messages;
};

// googletest finds this by the argument's type, so it has to stay in the namespace of LookupCase.
// Failures then print the row's label.
void PrintTo(const LookupCase &c, std::ostream *out) {
    *out << c.what;
}

class Lookups : public AreaLookup, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookups, FindTheRightLine) {
    const LookupCase &c = GetParam();
    list(c.list);
    std::optional<Area> area = seekarea(run.areas, run.console, c.areaname);
    // The two lines after this test area again because EXPECT_EQ does not stop the test, and an
    // empty optional must not be dereferenced.
    EXPECT_EQ(area.has_value() ? 1 : 0, c.result) << c.what;
    if (c.result == 1 && area) {
        EXPECT_EQ(area->destination, c.filedest) << c.what;
        EXPECT_EQ(area->description, c.fileechodesc) << c.what;
        EXPECT_EQ(area->allfiles, c.allfiles) << c.what;
    }
    EXPECT_EQ(terminal.texts, c.messages) << c.what;
    // A second lookup finds the same and shows its messages again.
    EXPECT_EQ(seekarea(run.areas, run.console, c.areaname), area) << c.what;
    // The terminal keeps the texts of both lookups, so {FAULTY} is expected to have become
    // {FAULTY, FAULTY}, and an empty list stays empty.
    std::vector<std::string> twice = c.messages;
    twice.insert(twice.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(terminal.texts, twice) << c.what;
}

// Each of these is a complete line with its line feed, so they can be joined in either order.
// GAMESPC begins with GAMES, which makes the order decide which one is found.
const std::string GAMES = "GAMES \"Games\" C:\\Games\\ C:\\Games.lst\n";
const std::string GAMESPC = "GAMESPC \"PC games\" C:\\PC\\ C:\\PC.lst\n";
const std::string NODES = "NODES \"Nodes\" C:\\Nodes\\ C:\\Nodes.lst\n";

INSTANTIATE_TEST_SUITE_P(
    Lists, Lookups,
    ::testing::Values(
        LookupCase{"case ignored", GAMES, "games", 1, "C:\\Games\\", "Games", "C:\\Games.lst", {}},
        LookupCase{
            "GAMESPC first", GAMESPC + GAMES, "GAMES", 1, "C:\\PC\\", "PC games", "C:\\PC.lst", {}},
        LookupCase{"GAMESPC after",
                   GAMES + GAMESPC,
                   "GAMES",
                   1,
                   "C:\\Games\\",
                   "Games",
                   "C:\\Games.lst",
                   {}},
        LookupCase{"prefix", NODES + GAMES, "GAME", 1, "C:\\Games\\", "Games", "C:\\Games.lst", {}},
        LookupCase{"longer name", GAMES, "GAMESX", 0, "", "", "", {}},
        LookupCase{
            "one character", NODES + GAMES, "g", 1, "C:\\Games\\", "Games", "C:\\Games.lst", {}},
        LookupCase{"empty name", GAMES, "", 0, "", "", "", {}},
        LookupCase{"not listed", GAMES + NODES, "FILES", 0, "", "", "", {}},
        LookupCase{"indented and comments",
                   "; GAMES \"no\" C:\\No\\ C:\\No.lst\n   ; GAMES\n\n   \n  GAMES  \"Games\"  "
                   "C:\\Games   C:\\Games.lst   ; rest\n",
                   "GAMES",
                   1,
                   "C:\\Games\\",
                   "Games",
                   "C:\\Games.lst",
                   {}},
        LookupCase{"description with blanks and ;",
                   "GAMES junk \"All; the  games\" C:\\G C:\\G.lst;x\n",
                   "GAMES",
                   1,
                   "C:\\G\\",
                   "All; the  games",
                   "C:\\G.lst",
                   {}},
        LookupCase{"CR LF lines",
                   "NODES \"N\" C:\\N C:\\N.lst\r\nGAMES \"G\" C:\\G C:\\G.lst\r\n",
                   "GAMES",
                   1,
                   "C:\\G\\",
                   "G",
                   "C:\\G.lst",
                   {}},
        // The rest of a line over 255 characters is read as a line of its own.
        LookupCase{"long line",
                   "; " + std::string(253, 'x') + GAMES,
                   "GAMES",
                   1,
                   "C:\\Games\\",
                   "Games",
                   "C:\\Games.lst",
                   {}},
        LookupCase{"fields at their rooms",
                   "GAMES \"" + std::string(68, 'd') + "\" C:\\" + std::string(75, 'p') + " C:\\" +
                       std::string(76, 'a') + "\n",
                   "GAMES",
                   1,
                   "C:\\" + std::string(75, 'p') + "\\",
                   std::string(68, 'd'),
                   "C:\\" + std::string(76, 'a'),
                   {}},
        LookupCase{"destination at line end",
                   "GAMES \"G\" C:\\G\n" + GAMES,
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{"blanks behind destination",
                   "GAMES \"G\" C:\\G   \n" + GAMES,
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{"no opening quote",
                   "GAMES Games C:\\G C:\\G.lst\n" + GAMES,
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{"no closing quote",
                   "GAMES \"Games C:\\G C:\\G.lst\n",
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{
            "nothing after description", "GAMES \"Games\"\n", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{"; in destination",
                   "GAMES \"G\" C:\\G;x C:\\G.lst\n",
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{
            "empty description", "GAMES \"\" C:\\G C:\\G.lst\n", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{"no all-files path", "GAMES \"G\" C:\\G ;x\n", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{
            "path at end of text", "GAMES \"G\" C:\\G C:\\G.lst", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{"name at end of text", "GAMES", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{"blank last line", NODES + "   ", "GAMES", 0, "", "", "", {FAULTY}},
        LookupCase{"description over 68",
                   "GAMES \"" + std::string(69, 'd') + "\" C:\\G C:\\G.lst\n",
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{"destination over 79",
                   "GAMES \"G\" C:\\" + std::string(76, 'p') + " C:\\G.lst\n",
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}},
        LookupCase{"all-files path over 79",
                   "GAMES \"G\" C:\\G C:\\" + std::string(77, 'a') + "\n",
                   "GAMES",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}}));

// A destination written the Linux way ("/" and no backslash) is ended with "/", any other with
// a backslash, unless it ends so already.
INSTANTIATE_TEST_SUITE_P(
    DirectoryEnds, Lookups,
    ::testing::Values(
        LookupCase{"Linux directory",
                   "LX \"L\" /srv/files/lx /srv/files/lx.lst\n",
                   "LX",
                   1,
                   "/srv/files/lx/",
                   "L",
                   "/srv/files/lx.lst",
                   {}},
        LookupCase{"Linux directory with its slash",
                   "LX \"L\" /srv/files/lx/ lx.lst\n",
                   "LX",
                   1,
                   "/srv/files/lx/",
                   "L",
                   "lx.lst",
                   {}},
        LookupCase{"relative Linux directory",
                   "LX \"L\" files/lx lx.lst\n",
                   "LX",
                   1,
                   "files/lx/",
                   "L",
                   "lx.lst",
                   {}},
        LookupCase{"mixed separators",
                   "LX \"L\" C:/files\\lx lx.lst\n",
                   "LX",
                   1,
                   "C:/files\\lx\\",
                   "L",
                   "lx.lst",
                   {}},
        LookupCase{"no separator", "LX \"L\" lx lx.lst\n", "LX", 1, "lx\\", "L", "lx.lst", {}},
        LookupCase{"Linux directory of 79 with its slash",
                   "LX \"L\" /" + std::string(77, 'p') + "/ lx.lst\n",
                   "LX",
                   1,
                   "/" + std::string(77, 'p') + "/",
                   "L",
                   "lx.lst",
                   {}},
        LookupCase{"Linux directory over 79 with its slash",
                   "LX \"L\" /" + std::string(78, 'p') + " lx.lst\n",
                   "LX",
                   0,
                   "",
                   "",
                   "",
                   {FAULTY}}));

// A failed lookup must give nothing rather than the area that the lookup before it found.
TEST_F(AreaLookup, SecondLookupStartsEmpty) {
    list(GAMES);
    ASSERT_TRUE(found("GAMES"));
    EXPECT_EQ(seekarea(run.areas, run.console, "FILES"), std::nullopt);
}

TEST_F(AreaLookup, ChangedListCountsAtTheNextLookup) {
    list(NODES);
    EXPECT_FALSE(found("GAMES"));
    // Outside a step, the new list has to count at once, although the lookup before has just read
    // the old one.
    list(NODES + GAMES);
    EXPECT_TRUE(found("GAMES"));
}

// The lookups of one step take the list as the step's first lookup found it; the next step
// finds the change.
TEST_F(AreaLookup, ListChangedDuringAStepCountsAtTheNextStep) {
    list(NODES);
    {
        // The step lasts as long as this object. The inner block ends it before the second step is
        // made.
        AreaLookupStep step(run.areas);
        EXPECT_FALSE(found("GAMES"));
        list(NODES + GAMES);
        // GAMES is in the file by now, but this step still goes by the list its first lookup read.
        EXPECT_FALSE(found("GAMES"));
    }
    AreaLookupStep step(run.areas);
    EXPECT_TRUE(found("GAMES"));
}

TEST_F(AreaLookup, ListEditedToTheSameSizeIsReadAgain) {
    // The list is kept between lookups while it is unchanged; an edit in place that keeps the
    // size, even with the old modification time put back, still counts at the next lookup.
    namespace fs = std::filesystem;
    fs::path file = dir.host("FileEcho.cfg");
    fs::file_time_type aged = agedlist(GAMES);
    // The first lookup reads the list, the second can be answered from the copy kept; the edit
    // below must displace that copy.
    ASSERT_TRUE(found("GAMES"));
    ASSERT_TRUE(found("GAMES"));
    std::string edited = GAMES;
    // Both names have five letters, so the size stays the same.
    edited.replace(0, 5, "FILES");
    { std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << edited; }
    // Must come after the stream is closed, since its write would set the time to now again. Size,
    // modification time and the file itself are then as before; what still differs is the status
    // change time, which cannot be set back this way.
    fs::last_write_time(file, aged);
    EXPECT_FALSE(found("GAMES"));
    EXPECT_TRUE(found("FILES"));
}

TEST_F(AreaLookup, ListReplacedByAnotherOfTheSameSizeAndTimeIsReadAgain) {
    // An editor that writes the new list beside the old one and renames it over it.
    namespace fs = std::filesystem;
    fs::path file = dir.host("FileEcho.cfg");
    fs::file_time_type aged = agedlist(GAMES);
    ASSERT_TRUE(found("GAMES"));
    std::string edited = GAMES;
    edited.replace(0, 5, "FILES");
    dir.write("FileEcho.new", edited);
    // Size and modification time now equal those of the old list, so after the rename the path
    // leads to a different file that looks the same by these two.
    fs::last_write_time(dir.host("FileEcho.new"), aged);
    fs::rename(dir.host("FileEcho.new"), file);
    EXPECT_FALSE(found("GAMES"));
    EXPECT_TRUE(found("FILES"));
}

// No list is written here, so the configured path leads to no file.
TEST_F(AreaLookup, MissingListEndsTheRun) {
    try {
        seekarea(run.areas, run.console, "GAMES");
        // Reached only if seekarea returns; the exception would have left the block before this.
        FAIL() << "the run went on";
    } catch (const RunEnded &ended) {
        EXPECT_EQ(ended.code, 1);
    }
    // Stops the test before texts[0] would read from an empty vector.
    ASSERT_FALSE(terminal.texts.empty());
    // The message names the path as it was configured, not the path on the host.
    EXPECT_EQ(terminal.texts[0], "\nCannot find or open file C:\\FileEcho.cfg.");
}

TEST(CheckLine, AdvancesInsideTheLineOnly) {
    // Needs no list, so it sets up a run of its own instead of using the fixture. The clock and
    // the terminal are declared first, as the run is built from them. Its type is written ::Run
    // because the bare name would find testing::Test's own member.
    FixedClock clock{DateTime{}};
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    // With a length of 2, position 0 has another one behind it: the result is 1 and nothing is
    // shown. Position 1 is the last, so the result is 0 and the fault is reported.
    EXPECT_EQ(checkline(run.console, 0, 2), 1);
    EXPECT_TRUE(terminal.texts.empty());
    EXPECT_EQ(checkline(run.console, 1, 2), 0);
    EXPECT_EQ(terminal.texts, std::vector<std::string>{FAULTY});
}

} // namespace
