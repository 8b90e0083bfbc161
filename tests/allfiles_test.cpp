/*
 * Pins down, byte for byte, what a run does to a text list of files grouped in boxed sections by
 * area: where an entry goes, what it replaces, how the byte total moves, and what stays on disk
 * when a read or write fails. ListRun carries the shared state: tick sets the current file and
 * area, add or remove queues a change from it, and write applies the queue to the list on disk. A
 * second route, passover, sends a text through a ListPass in memory and serves as the yardstick
 * for the disk route. Later tests alter the list between add and write.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/run.h"
#include "filelist/allfiles.h"
#include "filelist/description.h"
#include "filelist/listpass.h"
#include "filelist/sectionnames.h"
#include "platform/dosfs.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace {

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw. Callers that pad to a width therefore need text no longer than that width.
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// A border is 78 columns wide: a corner, 76 line characters and a corner. The text lines built by
// box must come to the same width.
const std::string TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\r\n";
const std::string BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\r\n";
const std::string COMMENTS = "; C:\\Lists\\AllFiles.txt created by Garvelin v1.00.\r\n"
                             "; Kept up to date by Garvelin v1.00.\r\n";

// The box of an area whose directory is C:\Area\<digit>\ (a directory text of 22 columns,
// right-aligned in 55) and whose description is <title> files.
std::string box(const std::string &area, char digit, const std::string &title) {
    // Both lines come to 78 columns. The area line is 7 + 15 + 1 + 33 + 20 + 2, where 20 is the
    // length of "Directory C:\Area\1\"; the description line is 9 + 67 + 2. So an area name may
    // have up to 15 characters and a description up to 67.
    std::string description = title + " files";
    return "\xB3 Area " + area + blanks(15 - static_cast<int>(area.size())) + " " + blanks(33) +
           "Directory C:\\Area\\" + digit + "\\ \xB3\r\n" + "\xB3 Desc : " + description +
           blanks(67 - static_cast<int>(description.size())) + " \xB3\r\n" + BOTTOM;
}

// These strings are built at start-up in the order they are defined, so they must stay below TOP,
// BOTTOM and COMMENTS. Digits and titles must agree with the table in ListRun::tick, since the
// expected texts are put together from these boxes.
const std::string AAA = TOP + box("AAA", '0', "Aaa");
const std::string ALPHA = TOP + box("ALPHA", '1', "Alpha");
const std::string BETA = TOP + box("BETA", '2', "Beta");
const std::string GAMMA = TOP + box("GAMMA", '3', "Gamma");
const std::string ALPHABET = TOP + box("ALPHABET", '4', "Alphabet");
const std::string ZULU = TOP + box("ZULU", '9', "Zulu");

// Entries of 12-character names: name, size in 8 columns, date in 12, a blank, description.
const std::string A2 = "ALPHA002.ZIP    2000 Jun-17-1996 Second.\r\n";
const std::string A4 = "ALPHA004.ZIP    4000 Jun-17-1996 Fourth.\r\n";
const std::string G1 = "GAMMA001.ZIP     100 Jun-17-1996 Gamma one.\r\n";

// Two sections and a total of 6100.
const std::string LIST =
    COMMENTS + ALPHA + A2 + A4 + GAMMA + G1 + "\r\nTotal amount of bytes : 6100\r\n";

// The host-side name of the list that the run knows as C:\Lists\AllFiles.txt, relative to the
// test's temporary directory.
const char *const LISTPATH = "Lists/AllFiles.txt";

// Takes the lines a pass hands on.
class TextSink : public LineSink {
  public:
    void line(std::string_view L) override { text += L; }
    // Tells a list that ends up empty from one that does not exist, which the text alone could
    // not.
    void end(bool e) override { exists = e; }
    std::string text;
    bool exists = false;
};

// One pass of `change` alone over the text of a list (no list: nullopt), its lines going to
// `out`.
ChangeOutcome passover(const std::optional<std::string> &list, const ListChange &change,
                       TextSink &out) {
    // The pass is given a pointer to the change, so the change has to outlive it. It is the sole
    // change, hence index 0 for its outcome below.
    ListPass pass({&change}, out);
    for (std::size_t at = 0; list && at < list->size();) {
        // Cuts the text into lines that keep their line feed. For "ab\ncd" the first end is min(2,
        // 4) + 1 = 3, giving "ab\n"; then find returns npos, min picks 4 and end is 5, so the
        // unfinished last line "cd" is passed on too. An empty text does not enter the loop, so
        // size() - 1 cannot wrap.
        std::size_t end = std::min(list->find('\n', at), list->size() - 1) + 1;
        pass.first().line(std::string_view(*list).substr(at, end - at));
        at = end;
    }
    // The pass has to hear whether there was a list at all, since an empty list and a missing one
    // both arrive as no lines. The outcome is read after this, when the pass has seen everything.
    pass.first().end(list.has_value());
    return pass.outcome(0);
}

struct ListRun : TestRun {
    ListRun() {
        // tick leaves both of these alone, so a test that sets another list path keeps it through
        // later ticks.
        area.allfiles = "C:\\Lists\\AllFiles.txt";
        values.date = "Jun-17-1996";
    }

    // The tick of a file of an area of the table of areas above.
    void tick(const std::string &areaname, const std::string &name, std::int64_t size,
              const std::string &description) {
        struct AreaRow {
            const char *name;
            char digit;
            const char *title;
        };
        static const AreaRow areas[] = {{"AAA", '0', "Aaa"},           {"ALPHA", '1', "Alpha"},
                                        {"BETA", '2', "Beta"},         {"GAMMA", '3', "Gamma"},
                                        {"ALPHABET", '4', "Alphabet"}, {"ZULU", '9', "Zulu"}};
        // A name that is not in the table leaves the destination and description of the previous
        // tick in place, so a new area needs a row here as well as a box constant above.
        for (const AreaRow &a : areas)
            if (areaname == a.name) {
                area.destination = std::string("C:\\Area\\") + a.digit + "\\";
                area.description = std::string(a.title) + " files";
            }
        tickarea = areaname;
        filename = name;
        values.size = size;
        values.description = description;
    }

    // Takes everything from the last tick, so tick has to come first; changing area between tick
    // and add changes what is queued.
    void add() { addtoallfileslist(run.lists, tickarea, filename, area, values); }
    // The name is a parameter, but the area still comes from the last tick.
    void remove(const std::string &name) {
        removefromallfileslist(run.lists, tickarea, area, name);
    }
    void write() { writeallfileslists(run.lists); }

    std::string update(const std::string &list) {
        // The list must be on disk before add, because add may already read it and keep what it
        // found for the pass that write makes.
        dir.write(LISTPATH, list);
        add();
        write();
        return dir.read(LISTPATH);
    }

    // The change of the tick's file, with the texts it writes.
    ListChange change(bool added) const {
        // The header and entry start out empty and are filled in below, once the functions that
        // produce their text have run.
        ListChange c{added ? ListChange::Kind::add : ListChange::Kind::remove,
                     tickarea,
                     filename,
                     area.allfiles,
                     nullptr,
                     "",
                     values.size};
        // The header and the entry come from the functions declared for the real lists, so a pass
        // over text in memory writes the same box and entry as a pass over the file.
        std::string header;
        writeheadertofile(header, tickarea, area);
        c.header = std::make_shared<const std::string>(header);
        writedescription(c.entry, filename, values);
        return c;
    }

    // What adding the tick's file to the text of a list finds there.
    ChangeOutcome outcomeofadding(const std::string &list) const {
        // The output text is thrown away: the outcome is what is wanted, such as the size of the
        // entry that was replaced. Nothing on disk is touched.
        TextSink out;
        return passover(list, change(true), out);
    }

    std::string tickarea, filename;
    Area area;
    EntryValues values;

    // Names in the list's directory other than the list: a temporary file left behind.
    int strayfiles() const {
        // The iterator throws if the Lists directory does not exist, so tests whose run might not
        // create it make it themselves before calling this.
        int n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.host("Lists")))
            if (entry.path().filename() != "AllFiles.txt")
                ++n;
        return n;
    }
};

// The expected text is spelled out here instead of using the box constants, so a mistake in box
// would show up. A new list ends right after the digits of its total.
TEST(AllFilesNewList, CreatedWithDirectoriesCommentsBoxEntryAndTotalWithoutLineEnd) {
    ListRun r;
    r.tick("ALPHA", "ALPHA002.ZIP", 2000, "Second.");
    r.add();
    r.write();

    EXPECT_EQ(r.dir.read(LISTPATH), "; C:\\Lists\\AllFiles.txt created by Garvelin v1.00.\r\n"
                                    "; Kept up to date by Garvelin v1.00.\r\n" +
                                        TOP + "\xB3 Area ALPHA" + blanks(10) + " " + blanks(33) +
                                        "Directory C:\\Area\\1\\ \xB3\r\n"
                                        "\xB3 Desc : Alpha files" +
                                        blanks(56) + " \xB3\r\n" + BOTTOM +
                                        "ALPHA002.ZIP    2000 Jun-17-1996 Second.\r\n"
                                        "\r\n"
                                        "Total amount of bytes : 2000");
    // An assertion that stops the test, because indexing texts[0] in an empty vector would be
    // undefined. The 24 blanks bring the message to 72 columns after its line feed.
    ASSERT_GE(r.terminal.texts.size(), 1u);
    EXPECT_EQ(r.terminal.texts[0],
              "\nAdding description to file C:\\Lists\\AllFiles.txt" + blanks(24));
    EXPECT_EQ(r.strayfiles(), 0);
}

// The total of the first write has no line end, and the second update must still recognise it:
// 2000 + 1000 = 3000. The rewritten total line now ends with a line end.
TEST(AllFilesNewList, SecondFileSortingBeforeFirstAddsUpAndEndsWithLineFeed) {
    ListRun r;
    r.tick("ALPHA", "ALPHA002.ZIP", 2000, "Second.");
    r.add();
    r.write();
    r.tick("ALPHA", "ALPHA001.ZIP", 1000, "First.");
    r.add();
    r.write();

    EXPECT_EQ(r.dir.read(LISTPATH), COMMENTS + ALPHA +
                                        "ALPHA001.ZIP    1000 Jun-17-1996 First.\r\n" + A2 +
                                        "\r\nTotal amount of bytes : 3000\r\n");
}

struct PlaceCase {
    // Becomes the end of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique within the suite.
    const char *name;
    std::string area, filename;
    std::int64_t size;
    std::string list, expected;
};

// Runs one body over a table of before and after texts; a new placing rule needs a new row and no
// new code.
class AllFilesPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AllFilesPlace, EntryGoesWhereItBelongs) {
    const PlaceCase &c = GetParam();
    ListRun r;
    r.tick(c.area, c.filename, c.size, "New.");
    EXPECT_EQ(r.update(c.list), c.expected);
    EXPECT_EQ(r.strayfiles(), 0);
    // An old total of 0 shows that the pass took the file for a new one. Together with the absence
    // of the "Oops" message this separates inserting from replacing.
    EXPECT_EQ(r.outcomeofadding(c.list).oldtotal, 0);
    for (const std::string &text : r.terminal.texts)
        EXPECT_EQ(text.find("Oops"), std::string::npos);
}

// The rows fix the sort order. A dot (0x2E) comes before digits (0x30 on), so ALPHA.ZIP precedes
// ALPHA002.ZIP. PDN_UTIL precedes PDNA because case is folded downwards: an underscore (0x5F) lies
// below 'a' (0x61) but above 'A' (0x41). Area names compare whole, so ALPHA and ALPHABET are
// separate sections. New totals are the old one plus the new size, as 6100 + 1000 = 7100. Percent
// signs in descriptions must come through unformatted.
INSTANTIATE_TEST_SUITE_P(
    Lists, AllFilesPlace,
    ::testing::Values(
        PlaceCase{"BeforeFirstEntry", "ALPHA", "ALPHA001.ZIP", 1000, LIST,
                  COMMENTS + ALPHA + "ALPHA001.ZIP    1000 Jun-17-1996 New.\r\n" + A2 + A4 + GAMMA +
                      G1 + "\r\nTotal amount of bytes : 7100\r\n"},
        PlaceCase{"BetweenEntriesIgnoringCase", "ALPHA", "alpha003.zip", 3000, LIST,
                  COMMENTS + ALPHA + A2 + "alpha003.zip    3000 Jun-17-1996 New.\r\n" + A4 + GAMMA +
                      G1 + "\r\nTotal amount of bytes : 9100\r\n"},
        PlaceCase{"AfterLastEntryBeforeNextSection", "ALPHA", "ALPHA005.ZIP", 5000, LIST,
                  COMMENTS + ALPHA + A2 + A4 + "ALPHA005.ZIP    5000 Jun-17-1996 New.\r\n" + GAMMA +
                      G1 + "\r\nTotal amount of bytes : 11100\r\n"},
        PlaceCase{"AfterLastEntryOfLastSection", "GAMMA", "GAMMA002.ZIP", 200, LIST,
                  COMMENTS + ALPHA + A2 + A4 + GAMMA + G1 +
                      "GAMMA002.ZIP     200 Jun-17-1996 New.\r\n" +
                      "\r\nTotal amount of bytes : 6300\r\n"},
        PlaceCase{"DotSortsBeforeDigits", "ALPHA", "ALPHA.ZIP", 7, LIST,
                  COMMENTS + ALPHA + "ALPHA.ZIP          7 Jun-17-1996 New.\r\n" + A2 + A4 + GAMMA +
                      G1 + "\r\nTotal amount of bytes : 6107\r\n"},
        PlaceCase{"UnderscoreSortsBeforeLetters", "GAMMA", "PDN_UTIL.ZIP", 1,
                  COMMENTS + GAMMA + "PDNA.ZIP           5 Jun-17-1996 Old.\r\n" +
                      "\r\nTotal amount of bytes : 5\r\n",
                  COMMENTS + GAMMA + "PDN_UTIL.ZIP       1 Jun-17-1996 New.\r\n" +
                      "PDNA.ZIP           5 Jun-17-1996 Old.\r\n" +
                      "\r\nTotal amount of bytes : 6\r\n"},
        PlaceCase{"NewAreaFirst", "AAA", "AAA00001.ZIP", 1, LIST,
                  COMMENTS + AAA + "AAA00001.ZIP       1 Jun-17-1996 New.\r\n" + ALPHA + A2 + A4 +
                      GAMMA + G1 + "\r\nTotal amount of bytes : 6101\r\n"},
        PlaceCase{"NewAreaBetween", "BETA", "BETA0001.ZIP", 1, LIST,
                  COMMENTS + ALPHA + A2 + A4 + BETA + "BETA0001.ZIP       1 Jun-17-1996 New.\r\n" +
                      GAMMA + G1 + "\r\nTotal amount of bytes : 6101\r\n"},
        PlaceCase{"NewAreaLast", "ZULU", "ZULU0001.ZIP", 1, LIST,
                  COMMENTS + ALPHA + A2 + A4 + GAMMA + G1 + ZULU +
                      "ZULU0001.ZIP       1 Jun-17-1996 New.\r\n" +
                      "\r\nTotal amount of bytes : 6101\r\n"},
        PlaceCase{"PrefixAreaGetsOwnSection", "ALPHA", "ALPHA001.ZIP", 1,
                  COMMENTS + ALPHABET + "ALPHABET.ZIP      10 Jun-17-1996 Abc.\r\n" + BETA +
                      "BETA0001.ZIP      20 Jun-17-1996 Beta.\r\n" +
                      "\r\nTotal amount of bytes : 30\r\n",
                  COMMENTS + ALPHA + "ALPHA001.ZIP       1 Jun-17-1996 New.\r\n" + ALPHABET +
                      "ALPHABET.ZIP      10 Jun-17-1996 Abc.\r\n" + BETA +
                      "BETA0001.ZIP      20 Jun-17-1996 Beta.\r\n" +
                      "\r\nTotal amount of bytes : 31\r\n"},
        PlaceCase{"LongerAreaPassesItsPrefix", "ALPHABET", "ALPHABET.ZIP", 10,
                  COMMENTS + ALPHA + "ALPHA001.ZIP       1 Jun-17-1996 Old.\r\n" + ALPHABET +
                      "\r\nTotal amount of bytes : 1\r\n",
                  COMMENTS + ALPHA + "ALPHA001.ZIP       1 Jun-17-1996 Old.\r\n" + ALPHABET +
                      "ALPHABET.ZIP      10 Jun-17-1996 New.\r\n" +
                      "\r\nTotal amount of bytes : 11\r\n"},
        PlaceCase{"CommentsKeptEmptyLinesDroppedPercentKept", "ALPHA", "ALPHA003.ZIP", 3000,
                  COMMENTS + "\r\n" + ALPHA + "; a note by hand\r\n" + "\r\n" +
                      "ALPHA002.ZIP    2000 Jun-17-1996 100% %s %n done.\r\n" + "\r\n" + A4 +
                      "\r\n\r\nTotal amount of bytes : 6000\r\n",
                  COMMENTS + ALPHA + "; a note by hand\r\n" +
                      "ALPHA002.ZIP    2000 Jun-17-1996 100% %s %n done.\r\n" +
                      "ALPHA003.ZIP    3000 Jun-17-1996 New.\r\n" + A4 +
                      "\r\nTotal amount of bytes : 9000\r\n"},
        PlaceCase{
            "LongDirectoryHeaderReadWhole", "GAMMA", "GAMMA002.ZIP", 200,
            COMMENTS + TOP + "\xB3 Area GAMMA" + blanks(10) + " " +
                "Directory C:\\A\\very\\long\\directory\\name\\that\\goes\\on\\and\\on\\ \xB3\r\n" +
                "\xB3 Desc : Gamma files" + blanks(56) + " \xB3\r\n" + BOTTOM + G1 +
                "\r\nTotal amount of bytes : 100\r\n",
            COMMENTS + TOP + "\xB3 Area GAMMA" + blanks(10) + " " +
                "Directory C:\\A\\very\\long\\directory\\name\\that\\goes\\on\\and\\on\\ \xB3\r\n" +
                "\xB3 Desc : Gamma files" + blanks(56) + " \xB3\r\n" + BOTTOM + G1 +
                "GAMMA002.ZIP     200 Jun-17-1996 New.\r\n" +
                "\r\nTotal amount of bytes : 300\r\n"}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

// Shown when the file already has an entry in its area's section; tests look for it to tell
// replacing from inserting.
const std::string OOPS = "\nOops, filedescription exists! Updating old description.";

// Compares whole texts, not parts, so leading line feeds and trailing blanks count.
bool shown(const RecordingTerminal &terminal, const std::string &text) {
    for (const std::string &t : terminal.texts)
        if (t == text)
            return true;
    return false;
}

// An entry is its head line plus the lines that begin with 33 blanks, and the three go together.
// Names match regardless of case, and the new spelling is kept. The total moves by the difference:
// 6100 - 2000 + 2500 = 6600.
TEST(AllFilesReplace, OldEntryAndContinuationLinesReplacedTotalByDifference) {
    ListRun r;
    r.tick("ALPHA", "alpha002.zip", 2500, "Replaced.");
    std::string list = COMMENTS + ALPHA +
                       "ALPHA002.ZIP    2000 Jun-17-1996 Second, with a long\r\n" + blanks(33) +
                       "description over\r\n" + blanks(33) + "three lines.\r\n" + A4 + GAMMA + G1 +
                       "\r\nTotal amount of bytes : 6100\r\n";
    EXPECT_EQ(r.update(list), COMMENTS + ALPHA + "alpha002.zip    2500 Jun-17-1996 Replaced.\r\n" +
                                  A4 + GAMMA + G1 + "\r\nTotal amount of bytes : 6600\r\n");
    EXPECT_TRUE(shown(r.terminal, OOPS));
    EXPECT_EQ(r.outcomeofadding(list).oldtotal, 2000);
}

// The empty line before the total is already there when the replaced entry's place is reached, so
// the result has two. The next update drops empty lines and puts a single one before the total.
// Totals go 6100 - 100 + 50 = 6050, then 6051.
TEST(AllFilesReplace, LastEntryOfLastSectionLeavesTwoEmptyLinesUntilNextUpdate) {
    ListRun r;
    r.tick("GAMMA", "GAMMA001.ZIP", 50, "Smaller.");
    std::string once = r.update(LIST);
    EXPECT_EQ(once, COMMENTS + ALPHA + A2 + A4 + GAMMA +
                        "GAMMA001.ZIP      50 Jun-17-1996 Smaller.\r\n" +
                        "\r\n\r\nTotal amount of bytes : 6050\r\n");

    r.tick("ALPHA", "ALPHA001.ZIP", 1, "New.");
    EXPECT_EQ(r.update(once), COMMENTS + ALPHA + "ALPHA001.ZIP       1 Jun-17-1996 New.\r\n" + A2 +
                                  A4 + GAMMA + "GAMMA001.ZIP      50 Jun-17-1996 Smaller.\r\n" +
                                  "\r\nTotal amount of bytes : 6051\r\n");
}

// With a name of 12 characters and a size of 8 digits no blank separates the two, so the name must
// be taken by its column width; cutting at the first blank would give ALPHA002.ZIP12345678 and
// list the file twice. The total becomes 12349678 - 12345678 + 100 = 4100.
TEST(AllFilesReplace, TwelveCharacterNameWithEightDigitSizeIsReplacedNotListedTwice) {
    ListRun r;
    r.tick("ALPHA", "ALPHA002.ZIP", 100, "Now small.");
    std::string list = COMMENTS + ALPHA + "ALPHA002.ZIP12345678 Jun-17-1996 Was big.\r\n" + A4 +
                       "\r\nTotal amount of bytes : 12349678\r\n";
    EXPECT_EQ(r.update(list), COMMENTS + ALPHA + "ALPHA002.ZIP     100 Jun-17-1996 Now small.\r\n" +
                                  A4 + "\r\nTotal amount of bytes : 4100\r\n");
    EXPECT_TRUE(shown(r.terminal, OOPS));
}

// The total follows the old entry's continuation line directly, without an empty line and without
// a line end. It must end the old entry and still be corrected, 100 - 100 + 300 = 300, and the
// output regains the empty line and the line end.
TEST(AllFilesReplace, TotalLineRightAfterOldEntryGetsCorrectedTotal) {
    ListRun r;
    r.tick("GAMMA", "GAMMA001.ZIP", 300, "Bigger.");
    std::string list =
        COMMENTS + GAMMA + G1 + blanks(33) + "more.\r\n" + "Total amount of bytes : 100";
    EXPECT_EQ(r.update(list), COMMENTS + GAMMA + "GAMMA001.ZIP     300 Jun-17-1996 Bigger.\r\n" +
                                  "\r\nTotal amount of bytes : 300\r\n");
}

// Twenty nines do not fit in 64 signed bits, so the total read is held at the maximum,
// 9223372036854775807, and adding 10 leaves it there instead of wrapping to a negative number.
TEST(AllFilesTotals, HandEditedTotalSaturatesInsteadOfOverflowing) {
    ListRun r;
    r.tick("GAMMA", "GAMMA002.ZIP", 10, "New.");
    std::string list =
        COMMENTS + GAMMA + G1 + "\r\nTotal amount of bytes : 99999999999999999999\r\n";
    EXPECT_EQ(r.update(list), COMMENTS + GAMMA + G1 + "GAMMA002.ZIP      10 Jun-17-1996 New.\r\n" +
                                  "\r\nTotal amount of bytes : 9223372036854775807\r\n");
}

// The new entry sorts after the last one, and no total line follows to mark that place. The
// expected text then has neither the entry nor a total, and the trailing empty line is dropped.
TEST(AllFilesTotals, ListWithoutTotalGetsNoEntryAtItsEnd) {
    ListRun r;
    r.tick("GAMMA", "GAMMA002.ZIP", 10, "New.");
    EXPECT_EQ(r.update(COMMENTS + GAMMA + G1 + "\r\n"), COMMENTS + GAMMA + G1);
}

// A change of the property test below: an entry added (of a file of the given size) or removed.
struct RandomChange {
    bool add;
    std::string area, filename;
    std::int64_t size;
    std::string description;
};

std::vector<RandomChange> randomchanges(std::mt19937 &random, int most) {
    // Few names, so that files arrive again; names of 12 characters, some with 8-digit sizes;
    // areas whose names begin with each other's, all in one list.
    static const char *const areas[] = {"ALPHA", "ALPHABET", "BETA", "GAMMA", "AAA", "ZULU"};
    // Two pairs differ only in case, so an addition can replace, and a removal can hit, an entry
    // spelled another way.
    static const char *const names[] = {
        "A.ZIP",        "B.ZIP",        "readme.txt",   "README.TXT",
        "ALPHA002.ZIP", "ZZZZZZZZ.ZZZ", "alpha002.zip", "M"};
    // 123456789 has nine digits, one more than the size column holds, so its head lines are
    // shifted by a column.
    static const std::int64_t sizes[] = {1, 950, 12345678, 99999999, 123456789};
    static const char *const descriptions[] = {
        "Short.", "   Blanks first.",
        "A description long enough to be wrapped onto a second line of the entry, and a third "
        "one too for good measure."};
    // Between 0 and `most` changes, both included. Zero matters: the run may then have nothing to
    // write.
    std::vector<RandomChange> changes(random() % (most + 1));
    // The values in braces are evaluated from left to right, so a given seed yields the same
    // changes everywhere. Three changes in four are additions. The divisors are the lengths of the
    // tables above and must follow them when a row is added.
    for (RandomChange &c : changes)
        c = {random() % 4 != 0, areas[random() % 6], names[random() % 8], sizes[random() % 5],
             descriptions[random() % 3]};
    return changes;
}

// Queues the changes and writes the list once.
void applyinonepass(ListRun &r, const std::vector<RandomChange> &changes) {
    beginstage(r.run.lists);
    // tick runs for removals as well, because remove takes its area from it.
    for (const RandomChange &c : changes) {
        r.tick(c.area, c.filename, c.size, c.description);
        if (c.add)
            r.add();
        else
            r.remove(c.filename);
    }
    r.write();
}

// The same changes applied one at a time, each by a pass of its own over the text of the list
// before it (no list: nullopt), with the texts that each tick shows.
std::optional<std::string> applyonebyone(ListRun &r, std::optional<std::string> list,
                                         const std::vector<RandomChange> &changes,
                                         std::string &shown) {
    // tick changes nothing but the fields of r, so this leaves the disk alone. The parameter
    // `shown` collects the expected messages and hides the function of the same name here.
    for (const RandomChange &c : changes) {
        r.tick(c.area, c.filename, c.size, c.description);
        TextSink out;
        ChangeOutcome outcome = passover(list, r.change(c.add), out);
        // Messages are expected for additions alone, and the "Oops" text follows the "Adding"
        // text, the order in which the run must show them. A removal is silent whether or not it
        // finds its entry.
        if (c.add) {
            shown += "\nAdding description to file C:\\Lists\\AllFiles.txt" + blanks(24);
            if (outcome.replaced)
                shown += "\nOops, filedescription exists! Updating old description.";
        }
        // A removal that finds nothing leaves the list as it stood.
        if (c.add || outcome.removed)
            list = out.exists ? std::optional(out.text) : std::nullopt;
    }
    // Has no value when no list exists after the last change, which the caller compares with the
    // file being absent.
    return list;
}

// The lines that passes exchange end with a bare line feed, while the file has a carriage return
// before it; both sides need the same form before they are compared.
std::string withoutreturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// Random changes applied in one pass write the list that applying them one by one writes, and
// show the same texts: from no list, from lists made by earlier changes, and from such lists
// with a comment line and an empty line put in, without their total, or with an entry line out
// of order.
TEST(AllFilesOnePass, EqualsTheChangesOneByOne) {
    // A fixed seed keeps a failing trial repeatable; its number is in the trace.
    std::mt19937 random(14);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ListRun r;
        // Needed for strayfiles: if the random changes are none or are all removals, the run may
        // not create the directory.
        std::filesystem::create_directories(r.dir.host("Lists"));
        applyinonepass(r, randomchanges(random, 8));
        std::optional<std::string> list;
        if (r.dir.exists(LISTPATH)) {
            list = r.dir.read(LISTPATH);
            // The end of the line that holds the middle of the text. Edits 1 and 3 insert at
            // middle + 2, just past the carriage return and line feed, so they do not split a
            // line. Edit 0 leaves the list as it was written.
            std::size_t middle = list->find("\r\n", list->size() / 2);
            unsigned edit = random() % 4;
            if (edit == 1 && middle != std::string::npos)
                list->insert(middle + 2, "\r\n; a comment\r\n");
            if (edit == 2)
                list = list->substr(0, list->rfind("Total amount"));
            if (edit == 3 && middle != std::string::npos)
                list->insert(middle + 2, "ZZZZZZZZ.ZZZ       7 Jun-17-1996 Out of order.\r\n");
            r.dir.write(LISTPATH, *list);
            // From here on the reference copy and the file hold the same lines, differing in their
            // line ends.
            list = withoutreturns(*list);
        }
        std::vector<RandomChange> changes = randomchanges(random, 10);
        std::string expectedtexts;
        std::optional<std::string> expected = applyonebyone(r, list, changes, expectedtexts);
        // Drops the messages of the first stage, so that what remains can be compared with the
        // expected texts of the second.
        r.terminal.texts.clear();
        applyinonepass(r, changes);

        ASSERT_EQ(r.dir.exists(LISTPATH), expected.has_value());
        if (expected) {
            ASSERT_EQ(withoutreturns(r.dir.read(LISTPATH)), *expected);
        }
        ASSERT_EQ(r.terminal.all(), expectedtexts);
        EXPECT_EQ(r.strayfiles(), 0);
    }
}

// Two areas that name one list in two spellings: each list is written after the other's
// changes are in place, so the list takes both.
TEST(AllFilesOnePass, TwoSpellingsOfOneListTakeBothChanges) {
    ListRun r;
    r.dir.write(LISTPATH, LIST);
    r.tick("ALPHA", "ALPHA003.ZIP", 3000, "Third.");
    r.add();
    r.tick("GAMMA", "GAMMA002.ZIP", 200, "Gamma two.");
    // Set after tick and before add, because add takes the path from the area at that moment.
    r.area.allfiles = "c:\\lists\\ALLFILES.TXT";
    r.add();
    r.write();
    const std::string A3 = "ALPHA003.ZIP    3000 Jun-17-1996 Third.\r\n";
    const std::string G2 = "GAMMA002.ZIP     200 Jun-17-1996 Gamma two.\r\n";
    EXPECT_EQ(r.dir.read(LISTPATH), COMMENTS + ALPHA + A2 + A3 + A4 + GAMMA + G1 + G2 +
                                        "\r\nTotal amount of bytes : 9300\r\n");
    EXPECT_EQ(r.strayfiles(), 0);
}

// The message for a list that exists and could not be rewritten; a list that could not be made
// gets "Could not create file" instead.
const std::string CANNOT_UPDATE =
    "\nCould not update file C:\\Lists\\AllFiles.txt, it is left as it was.";

// Runs the update in a child process whose files may not grow beyond `limit` bytes, so that a
// write of the temporary file fails for real.
void updatewithfilesizelimit(ListRun &r, rlim_t limit) {
    // The limit holds for a whole process and a lowered hard limit cannot normally be raised
    // again, hence a child. The assertions in this function return from it alone; the calling test
    // goes on to its own checks.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of this signal kills the process. Once it is ignored, a write beyond
        // the limit returns an error that the run can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        r.add();
        r.write();
        // The child's recorded messages live in its own copy of memory, so its verdict travels
        // back as the exit status. _exit ends it here, without returning into the test, which
        // would run the parent's remaining checks and clean-up a second time.
        _exit(shown(r.terminal, CANNOT_UPDATE) || shown(r.terminal, "\nCould not create file "
                                                                    "C:\\Lists\\AllFiles.txt.")
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported";
}

// 200 padding lines of 63 bytes make 12600 bytes, well over the limit of 4096, so the new text
// cannot be written in full. The old list is put on disk by the parent, which has no limit.
TEST(AllFilesFailure, FailedWriteLeavesOldListByteForByte) {
    ListRun r;
    std::string list = LIST;
    for (int i = 0; i < 200; ++i)
        list = "; padding comment line to make the list larger than the limit\r\n" + list;
    r.dir.write(LISTPATH, list);
    r.tick("ALPHA", "ALPHA003.ZIP", 3000, "New.");
    updatewithfilesizelimit(r, 4096);

    EXPECT_EQ(r.dir.read(LISTPATH), list);
    EXPECT_EQ(r.strayfiles(), 0);
}

// One description of 2000 characters is enough to pass the limit of 512 bytes. The directory is
// made beforehand so that strayfiles has something to look through.
TEST(AllFilesFailure, FailedWriteOfNewListLeavesNoList) {
    ListRun r;
    r.tick("ALPHA", "ALPHA003.ZIP", 3000, std::string(2000, 'x'));
    std::filesystem::create_directories(r.dir.host("Lists"));
    updatewithfilesizelimit(r, 512);

    EXPECT_FALSE(r.dir.exists(LISTPATH));
    EXPECT_EQ(r.strayfiles(), 0);
}

// A directory stands where the list should be, so reading it as a file fails whatever rights the
// tests run with, which withdrawn permissions would not ensure for root.
TEST(AllFilesFailure, ListThatCannotBeReadIsLeftAlone) {
    ListRun r;
    std::filesystem::create_directories(r.dir.host(LISTPATH));
    r.tick("ALPHA", "ALPHA003.ZIP", 3000, "New.");
    r.add();
    r.write();

    EXPECT_TRUE(std::filesystem::is_directory(r.dir.host(LISTPATH)));
    EXPECT_TRUE(shown(r.terminal, CANNOT_UPDATE));
    EXPECT_EQ(r.strayfiles(), 0);
}

// A disk whose unnamed files take writes but give no reads back: the entries set aside on it
// are lost to the run.
class SpillUnreadable : public Disk {
  public:
    // The access mode is a field of its own and not a set of independent bits, so O_RDWR has to be
    // cleared before O_WRONLY is put in. Unnamed files that do have a directory are opened
    // unchanged.
    int openunnamedfile(const std::string &dir, int flags, unsigned mode) override {
        if (dir.empty()) // the run's own file of entries set aside
            flags = (flags & ~O_RDWR) | O_WRONLY;
        return Disk::openunnamedfile(dir, flags, mode);
    }
};

// Builds its own FileLists on the special disk and so calls the list functions directly, as
// ListRun::add and write would use r.run.lists. The console is still r's, which is why the
// messages can be found in r.terminal.
TEST(AllFilesFailure, EntriesThatCannotBeReadBackLeaveTheListAsItWas) {
    ListRun r;
    r.dir.write(LISTPATH, LIST);
    SpillUnreadable disk;
    Journal journal(disk, r.run.console);
    DirectoryLocks locks;
    // Declared after the disk, journal and locks it is given, so that it is destroyed before them.
    FileLists lists(disk, r.run.console, journal, locks);
    // Entries of 2 KB: more than the run keeps waiting in memory before it writes them out.
    for (int i = 0; i < 50; ++i) {
        // The number runs from 100 to 149, which keeps the names distinct and of equal length.
        // Fifty descriptions of 2000 characters come to about 100000 bytes.
        r.tick("ALPHA", "ALPHA1" + std::to_string(100 + i) + ".ZIP", 3000, std::string(2000, 'x'));
        addtoallfileslist(lists, r.tickarea, r.filename, r.area, r.values);
    }
    writeallfileslists(lists);

    EXPECT_EQ(r.dir.read(LISTPATH), LIST);
    EXPECT_TRUE(shown(r.terminal, CANNOT_UPDATE));
    EXPECT_EQ(r.strayfiles(), 0);
}

// The drive Q: is not there, so the failure is reported as one of creating. strayfiles is not
// called because this test makes no Lists directory.
TEST(AllFilesFailure, ListOnMissingDriveIsReported) {
    ListRun r;
    r.area.allfiles = "Q:\\Lists\\AllFiles.txt";
    r.tick("ALPHA", "ALPHA003.ZIP", 3000, "New.");
    r.add();
    r.write();

    EXPECT_TRUE(shown(r.terminal, "\nCould not create file Q:\\Lists\\AllFiles.txt."));
}

// `count` entries named <letter>0000000.ZIP on, in order, each with a continuation line.
std::string lettered(char letter, int count) {
    // An entry takes 80 bytes, 41 for its head and 39 for its continuation line, so 3000 of them
    // make 240000. Their sizes are 1, so the total of such a list is its count.
    std::string out;
    char line[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%c%07d.ZIP       1 Jun-17-1996 Entry.\r\n%33smore\r\n",
                      letter, i, "");
        out += line;
    }
    return out;
}

// An entry line of a file of `size` bytes dated Jun-17-1996.
std::string entryline(const char *name, int size, const char *description) {
    // Short descriptions only: the text is cut at 127 characters, of which 33 go to the columns
    // before the description and 2 to the line end.
    char line[128];
    std::snprintf(line, sizeof line, "%-12s%8d Jun-17-1996 %s\r\n", name, size, description);
    return line;
}

// A list read before its changes, unchanged since, is passed a span at a time: the entries land
// in their places (before the first, among the others, in place of one), the total is right.
TEST(AllFilesSpans, ListReadBeforeItsChangesGetsThemInPlace) {
    ListRun r;
    std::string entries = lettered('B', 3000);
    // Offsets of whole entries, used to cut the expected text out of the original. B0001499.ZIQ
    // sorts just after B0001499.ZIP and so lands where B0001500.ZIP begins.
    std::size_t middle = entries.find("B0001500.ZIP");
    std::size_t replaced = entries.find("B0002900.ZIP");
    std::size_t afterreplaced = entries.find("B0002901.ZIP");
    r.dir.write(LISTPATH, COMMENTS + ALPHA + entries + "\r\nTotal amount of bytes : 3000\r\n");
    r.tick("ALPHA", "A.ZIP", 10, "First.");
    r.add();
    // Without this check the test could pass by way of a line-by-line pass and say nothing about
    // spans.
    ASSERT_EQ(r.run.lists.spans.size(), 1u) << "the read found nothing for the pass";
    r.tick("ALPHA", "B0001499.ZIQ", 20, "Middle.");
    r.add();
    r.tick("ALPHA", "B0002900.ZIP", 30, "New.");
    r.add();
    r.write();

    // The text resumes at B0002901.ZIP, so the replaced entry's continuation line is gone too. The
    // total is 3000 + 10 + 20 + 30 - 1 = 3059.
    EXPECT_EQ(r.dir.read(LISTPATH),
              COMMENTS + ALPHA + entryline("A.ZIP", 10, "First.") + entries.substr(0, middle) +
                  entryline("B0001499.ZIQ", 20, "Middle.") +
                  entries.substr(middle, replaced - middle) +
                  entryline("B0002900.ZIP", 30, "New.") + entries.substr(afterreplaced) +
                  "\r\nTotal amount of bytes : 3059\r\n");
}

// A list changed after the run read it (to the same size) is looked at again: what the read
// found about it would put the entry after all the others.
TEST(AllFilesSpans, ListChangedAfterItsReadIsLookedAtAgain) {
    ListRun r;
    const std::string total = "\r\nTotal amount of bytes : 3000\r\n";
    r.dir.write(LISTPATH, COMMENTS + ALPHA + lettered('B', 3000) + total);
    r.tick("ALPHA", "C.ZIP", 10, "New.");
    r.add();
    ASSERT_EQ(r.run.lists.spans.size(), 1u);
    // Two halves of 1500 entries take as many bytes as the 3000 before, so the size does not give
    // the change away. C.ZIP sorted after the last B entry at the first read, but now belongs
    // before the D entries.
    std::string before = lettered('B', 1500), after = lettered('D', 1500);
    r.dir.write(LISTPATH, COMMENTS + ALPHA + before + after + total);
    r.write();

    EXPECT_EQ(r.dir.read(LISTPATH), COMMENTS + ALPHA + before + entryline("C.ZIP", 10, "New.") +
                                        after + "\r\nTotal amount of bytes : 3010\r\n");
}

// Writes `list` over the list in place, in one write, and puts its modification time back.
void rewriteinplace(ListRun &r, const std::string &list) {
    // Opening for both input and output keeps the file and its identity instead of emptying it. A
    // new text shorter than the old would therefore leave the old tail behind; the texts passed
    // here are as long or longer.
    std::filesystem::path file = r.dir.host(LISTPATH);
    std::filesystem::file_time_type modified = std::filesystem::last_write_time(file);
    { std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary) << list; }
    // Comes after the stream has been closed, since flushing it later would set a new modification
    // time.
    std::filesystem::last_write_time(file, modified);
}

// A list rewritten after the run read it, also to the same size with the same identity and
// modification time, gets what applying the change to the rewritten list gives: an entry
// renamed in the middle so that it sorts after the new one, or to the new file's name, a
// continuation line ending with a bare line feed, an entry put in.
TEST(AllFilesSpans, ListRewrittenAfterItsReadGetsTheEntryAsTheRewrittenListWould) {
    const std::string entries = lettered('B', 3000);
    const std::string head = COMMENTS + ALPHA, total = "\r\nTotal amount of bytes : 3000\r\n";
    const std::size_t middle = entries.find("B0001500.ZIP");
    const std::size_t next = entries.find("B0001501.ZIP");
    const std::string before = entries.substr(0, middle), after = entries.substr(next);
    const std::string entry = entryline("C.ZIP", 10, "New.");
    // In the second case the old entry of size 1 is replaced together with its continuation line,
    // giving 3000 - 1 + 10 = 3009. In the third, "more " and a line feed take as many bytes as
    // "more" with both line-end characters, so the size holds. In the fourth the entry put in is
    // not in the old total, which is moved by the change and not added up anew: 3010.
    const struct {
        const char *name;
        std::string rewritten, expected;
    } cases[] = {
        {"renamed to sort after the new entry",
         head + before + "D" + entries.substr(middle + 1) + total,
         head + before + entry + "D" + entries.substr(middle + 1) +
             "\r\nTotal amount of bytes : 3010\r\n"},
        {"renamed to the new file's name",
         head + before + "C.ZIP       " + entries.substr(middle + 12) + total,
         head + before + entry + after + "\r\nTotal amount of bytes : 3009\r\n"},
        {"a bare line feed",
         head + before + entryline("B0001500.ZIP", 1, "Entry.") + std::string(33, ' ') + "more \n" +
             after + total,
         head + before + entryline("B0001500.ZIP", 1, "Entry.") + std::string(33, ' ') +
             "more \r\n" + after + entry + "\r\nTotal amount of bytes : 3010\r\n"},
        {"an entry put in (another size)",
         head + before + entryline("D.ZIP", 5, "Put in.") + entries.substr(middle) + total,
         head + before + entry + entryline("D.ZIP", 5, "Put in.") + entries.substr(middle) +
             "\r\nTotal amount of bytes : 3010\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ListRun r;
        r.dir.write(LISTPATH, head + entries + total);
        r.tick("ALPHA", "C.ZIP", 10, "New.");
        r.add();
        ASSERT_EQ(r.run.lists.spans.size(), 1u) << "the read found nothing for the pass";
        // The two stamps prove that the case is what it claims: identity and modification time
        // agree, and the size differs only where the rewritten text has another length. Otherwise
        // a plain comparison of stamps could reveal the rewrite and the case would test nothing
        // new.
        std::optional<FileStamp> read = dosfilestamp(r.area.allfiles);
        rewriteinplace(r, c.rewritten);
        std::optional<FileStamp> rewritten = dosfilestamp(r.area.allfiles);
        ASSERT_TRUE(read && rewritten);
        EXPECT_EQ(read->inode, rewritten->inode);
        EXPECT_EQ(read->modified, rewritten->modified);
        EXPECT_EQ(read->size == rewritten->size,
                  c.rewritten.size() == (head + entries + total).size());
        r.write();

        EXPECT_EQ(r.dir.read(LISTPATH), c.expected);
    }
}

// A large list is streamed through: its entries stay, the new one goes last, the total is right.
TEST(AllFilesScale, HundredThousandEntriesTakeOneMore) {
    ListRun r;
    std::string list = COMMENTS + ALPHA;
    // 100000 lines of 41 bytes are 4.1 million bytes; reserving more than that spares repeated
    // copying while the list grows.
    list.reserve(5000000);
    char line[64];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "F%07d.ZIP       1 Jun-17-1996 Entry.\r\n", i);
        list += line;
    }
    r.dir.write(LISTPATH, list + "\r\nTotal amount of bytes : 100000\r\n");
    r.tick("ALPHA", "G0000000.ZIP", 1, "Last.");

    r.add();
    r.write();

    EXPECT_EQ(r.dir.read(LISTPATH), list + "G0000000.ZIP       1 Jun-17-1996 Last.\r\n" +
                                        "\r\nTotal amount of bytes : 100001\r\n");
}

// The names an area's section lists: a long name stands on the line before a head whose name
// field is empty; a continuation line under an entry is none, nor is a line of another section.
TEST(SectionNames, TakeLongNamesFromTheLineBeforeTheirHead) {
    const std::string border = " \xC0" + std::string(10, '\xC4') + "\n";
    const std::vector<std::string> lines = {
        "\xB3 Area ALPHA      Directory C:\\A\\ \xB3\n",
        "\xB3 Desc : Alpha \xB3\n",
        border,
        "NODELIST.Z12       7 Oct- 5-1996 Short\n",
        std::string(33, ' ') + "      12345 continued\n",
        "weekly nodelist 2026-18.zip\n",
        "                   6 Oct- 5-1996 Long\n",
        std::string(33, ' ') + "continued\n",
        "TWELVECHARS1123456789 Oct- 5-1996 Full field, big size\n",
        std::string(200, 'n') + "\n",
        "            123456789 Oct- 5-1996 Long, big size\n",
        "\xDA" + std::string(10, '\xC4') + "\n",
        "\xB3 Area BETA      Directory C:\\B\\ \xB3\n",
        "\xB3 Desc : Beta \xB3\n",
        border,
        "not-alpha-at-all.zip\n",
        "                   1 Oct- 5-1996 Beta's\n",
    };
    SectionNames section("ALPHA");
    for (const std::string &line : lines)
        section.line(line);
    EXPECT_EQ(section.names,
              (std::vector<std::string>{"NODELIST.Z12", "weekly nodelist 2026-18.zip",
                                        "TWELVECHARS1", std::string(200, 'n')}));
}

} // namespace
