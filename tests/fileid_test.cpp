/*
 * Checks the step that turns FILE_ID listings in the inbound directory into GRVLnnnn.TIC tick
 * files. A FileIdRun points the settings at a temporary directory; a test puts listings and
 * obstacles there, then checkinbound_file_ids fills intake.listings and convert_id_to_tic writes
 * the tick files. Results are read from the files left on disk, the texts collected by the
 * recording terminal and the state in run.intake. Parameterised tables cover the choice of numbers
 * and the parsing of lines, and the later tests provoke failures such as full directories,
 * unreadable listings and refused writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "intake/fileid.h"
#include "intake/ticklist.h"
#include "platform/runended.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace fs = std::filesystem;

namespace {

const std::string ADDRESS_TEXT = "2:240/5832.7";

// The tick file written for one entry, as it stands on disk.
std::string tickfile(const std::string &namefield, const std::string &description) {
    // The name field goes in as given, so callers pass all twelve columns with their trailing
    // blanks. Only a line that ends before column twelve gives a shorter field, as "A.ZIP" alone
    // does.
    return "Area FILE_ID\r\nFile " + namefield + "\r\nOrigin 2:240/5832.7\r\nDesc " + description +
           "\r\n";
}

std::string grvl(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "GRVL%04d.TIC", n);
    return name;
}

struct FileIdRun : TestRun {
    int exitcode = -1; // -1: the conversion returned

    // DELETETICK starts as Y, which takes TICKDEST out of the search for used numbers; tests in
    // which the files in Tick must count change it afterwards.
    FileIdRun() {
        set(INBOUND, "C:\\In\\");
        set(TICKDEST, "C:\\Tick\\");
        set(BADTICKS, "C:\\Bad\\");
        set(ADDRESS, ADDRESS_TEXT);
        set(DELETETICK, "Y");
        for (const char *sub : {"In", "Tick", "Bad"})
            fs::create_directories(dir.host(sub));
    }

    // The FILE_ID step as the run stages take it: the search, then the conversion when it
    // found anything. Returns the result of the search.
    int convert() {
        // Zero means that a name matched, not that there is something to convert: with FILE_ID.DIZ
        // as the only match the result is 0 and intake.listings is empty.
        int found = checkinbound_file_ids(run.intake);
        if (found == 0) {
            try {
                // Running out of numbers ends the run by throwing RunEnded. Catching it here lets
                // a test look at the files and texts left behind.
                convert_id_to_tic(run.intake);
            } catch (const RunEnded &ended) {
                exitcode = ended.code;
            }
        }
        return found;
    }

    std::vector<std::string> listed() const { return run.intake.listings; }
};

using Names = std::vector<std::string>;

TEST(FileId, ListingWithContinuationBecomesTwoTickFiles) {
    FileIdRun r;
    // NODEDIFF.A12 fills columns 1 to 12, column 13 is dropped and the description starts at
    // column 14. The second line has thirteen blanks in front, so it continues the entry and is
    // joined on with one blank. README.TXT has ten characters, and its File line keeps the two
    // blanks that pad it to twelve.
    r.dir.write("In/FILE_ID.LST", "NODEDIFF.A12 Weekly nodelist difference\r\n"
                                  "             for zone 2\r\n"
                                  "README.TXT   Read me first\r\n");
    EXPECT_EQ(r.convert(), 0);
    EXPECT_EQ(r.run.intake.listings.size(), 1u);
    EXPECT_EQ(r.exitcode, -1);
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), "Area FILE_ID\r\n"
                                             "File NODEDIFF.A12\r\n"
                                             "Origin 2:240/5832.7\r\n"
                                             "Desc Weekly nodelist difference for zone 2\r\n");
    EXPECT_EQ(r.dir.read("In/GRVL0002.TIC"), "Area FILE_ID\r\n"
                                             "File README.TXT  \r\n"
                                             "Origin 2:240/5832.7\r\n"
                                             "Desc Read me first\r\n");
    // FILE_ID.LST is gone because a listing is deleted once all its entries have become tick
    // files.
    EXPECT_EQ(r.names("In"), (Names{"GRVL0001.TIC", "GRVL0002.TIC"}));
    EXPECT_FALSE(r.run.intake.idtic.isopen());
    EXPECT_EQ(r.terminal.texts, Names{});
}

// The tick reader takes the written tick files as the conversion means them.
TEST(FileId, TickReaderReadsWhatWasWritten) {
    FileIdRun r;
    // In "A.ZIP Some text" the first twelve columns are "A.ZIP Some t", from which the reader
    // drops the blanks to get A.ZIPSomet; the e in column 13 is lost and "xt" remains as the
    // description. B.ZIP has no description, and the reader supplies a default text.
    r.dir.write("In/FILE_ID.LST", "NODEDIFF.A12 Weekly nodelist difference\r\n"
                                  "             for zone 2\r\n"
                                  "README.TXT   Read me first\r\n"
                                  "A.ZIP Some text\r\n"
                                  "B.ZIP\r\n");
    r.convert();
    r.run.intake.directory = INBOUND;
    ASSERT_EQ(checkinbound(r.run.intake), 0);
    readtickfile(r.run.intake);
    ASSERT_EQ(r.run.intake.ticks.size(), 4u);
    struct Read {
        std::string filename, tickfilename, description;
    };
    // In the order of the described file names, not of the tick numbers, which is why GRVL0003.TIC
    // comes first.
    const Read expected[] = {
        {"A.ZIPSomet", "GRVL0003.TIC", "xt"},
        {"B.ZIP", "GRVL0004.TIC", "No Description available."},
        {"NODEDIFF.A12", "GRVL0001.TIC", "Weekly nodelist difference for zone 2"},
        {"README.TXT", "GRVL0002.TIC", "Read me first"},
    };
    for (int i = 0; i < 4; ++i) {
        const Tick &tick = r.run.intake.ticks[i];
        EXPECT_EQ(tick.areaname, "FILE_ID");
        EXPECT_EQ(tick.filename, expected[i].filename);
        EXPECT_EQ(tick.tickfilename, expected[i].tickfilename);
        EXPECT_EQ(readtickvalues(r.run.console, tick, r.run.intake.status,
                                 "C:\\In\\" + tick.tickfilename),
                  0);
        EXPECT_EQ(tick.origin, ADDRESS_TEXT);
        EXPECT_EQ(tick.description, expected[i].description);
    }
}

// Which GRVL number the first new tick file gets, given what already stands where.
struct NumberCase {
    const char *name;
    std::string deletetick;
    Names files;       // existing files (paths below the root)
    Names directories; // existing directories with GRVL names
    std::string expected;
};

class GrvlNumbers : public testing::TestWithParam<NumberCase> {};

// Converts a listing of one entry and checks that it got the lowest free number. The old contents
// are compared afterwards, so overwriting an occupied file would be noticed too.
TEST_P(GrvlNumbers, FirstFreeNumber) {
    const NumberCase &c = GetParam();
    FileIdRun r;
    r.set(DELETETICK, c.deletetick);
    for (const std::string &file : c.files)
        r.dir.write(file, "old");
    for (const std::string &directory : c.directories)
        fs::create_directories(r.dir.host(directory));
    r.dir.write("In/FILE_ID.LST", "A.ZIP        Text\r\n");
    r.convert();
    EXPECT_EQ(r.dir.read("In/" + c.expected), tickfile("A.ZIP       ", "Text"));
    for (const std::string &file : c.files)
        EXPECT_EQ(r.dir.read(file), "old") << file;
    for (const std::string &directory : c.directories)
        EXPECT_TRUE(fs::is_directory(r.dir.host(directory))) << directory;
    EXPECT_FALSE(r.dir.exists("In/FILE_ID.LST"));
    EXPECT_EQ(r.terminal.texts, Names{});
}

// A number is used up by a tick file in the inbound or BADTICKS directory, and in TICKDEST too
// when ticks are kept. In EveryDirectoryCounts 1, 2 and 3 are each taken in a different directory,
// so 4 is free first. In GapInInboundIsFilled 1 and 3 are taken and 2 is used, so the search does
// not simply go on after the highest number.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrvlNumbers,
    testing::Values(
        NumberCase{"NothingAnywhere", "Y", {}, {}, "GRVL0001.TIC"},
        NumberCase{"TakenInBadTicks", "Y", {"Bad/GRVL0001.TIC"}, {}, "GRVL0002.TIC"},
        NumberCase{
            "TickDestIgnoredWhenTicksAreDeleted", "Y", {"Tick/GRVL0001.TIC"}, {}, "GRVL0001.TIC"},
        NumberCase{
            "TickDestLookedAtWhenTicksAreKept", "N", {"Tick/GRVL0001.TIC"}, {}, "GRVL0002.TIC"},
        NumberCase{"LowerCaseNoKeepsTicks", "no", {"Tick/GRVL0001.TIC"}, {}, "GRVL0002.TIC"},
        NumberCase{"GapInInboundIsFilled",
                   "Y",
                   {"In/GRVL0001.TIC", "In/GRVL0003.TIC"},
                   {},
                   "GRVL0002.TIC"},
        NumberCase{"EveryDirectoryCounts",
                   "N",
                   {"Tick/GRVL0001.TIC", "Bad/GRVL0002.TIC", "In/GRVL0003.TIC"},
                   {},
                   "GRVL0004.TIC"},
        NumberCase{"NamesMatchIgnoringCase",
                   "Y",
                   {"In/grvl0001.tic", "Bad/Grvl0002.Tic"},
                   {},
                   "GRVL0003.TIC"},
        // A directory is not a tick file in BADTICKS, so its number is free there ...
        NumberCase{
            "DirectoryInBadTicksTakesNoNumber", "Y", {}, {"Bad/GRVL0001.TIC"}, "GRVL0001.TIC"},
        // ... but in the inbound directory it stands in the way of the create: next number.
        NumberCase{"DirectoryInInboundIsPassedOver", "Y", {}, {"In/GRVL0001.TIC"}, "GRVL0002.TIC"}),
    [](const testing::TestParamInfo<NumberCase> &info) { return info.param.name; });

TEST(FileId, ListingsTakenAndSkipped) {
    FileIdRun r;
    // Only the whole extensions DIR and DIZ are left out, in upper or lower case: FILE_ID.DI is
    // taken, file_id.dIz is not. FILE_ID.DIZ and file_id.dIz exist side by side, so the test needs
    // a file system that tells case apart.
    const Names all = {"FILE_ID",     "FILE_ID.1",   "FILE_ID.DI",  "FILE_ID.DIR",  "FILE_ID.DIZ",
                       "FILE_ID.LST", "file_id.dIz", "file_id.txt", "FILE_IDX.LST", "XFILE_ID.LST"};
    for (const std::string &name : all)
        r.dir.write("In/" + name, "A.ZIP        From " + name + "\r\n");
    EXPECT_EQ(r.convert(), 0);
    // Directory order is the order of the upper-cased names.
    EXPECT_EQ(r.listed(),
              (Names{"FILE_ID", "FILE_ID.1", "FILE_ID.DI", "FILE_ID.LST", "file_id.txt"}));
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), tickfile("A.ZIP       ", "From FILE_ID"));
    EXPECT_EQ(r.dir.read("In/GRVL0002.TIC"), tickfile("A.ZIP       ", "From FILE_ID.1"));
    EXPECT_EQ(r.dir.read("In/GRVL0003.TIC"), tickfile("A.ZIP       ", "From FILE_ID.DI"));
    EXPECT_EQ(r.dir.read("In/GRVL0004.TIC"), tickfile("A.ZIP       ", "From FILE_ID.LST"));
    EXPECT_EQ(r.dir.read("In/GRVL0005.TIC"), tickfile("A.ZIP       ", "From file_id.txt"));
    EXPECT_EQ(r.names("In"), (Names{"FILE_ID.DIR", "FILE_ID.DIZ", "FILE_IDX.LST", "GRVL0001.TIC",
                                    "GRVL0002.TIC", "GRVL0003.TIC", "GRVL0004.TIC", "GRVL0005.TIC",
                                    "XFILE_ID.LST", "file_id.dIz"}));
}

TEST(FileId, OnlySkippedListingsFindNoneToConvert) {
    FileIdRun r;
    // The seven leftover names show that a match empties the old list, even if the match itself is
    // then skipped.
    r.run.intake.listings.assign(7, "FILE_ID.OLD");
    r.dir.write("In/FILE_ID.DIZ", "A.ZIP        Text\r\n");
    EXPECT_EQ(r.convert(), 0);
    EXPECT_EQ(r.run.intake.listings.size(), 0u);
    EXPECT_EQ(r.names("In"), Names{"FILE_ID.DIZ"});
}

TEST(FileId, NoListingLeavesTheCountAlone) {
    FileIdRun r;
    // Without a match the search returns 1 and leaves the old list as it was, so a caller must
    // check the result before using intake.listings. FILEID.LST lacks the underscore, and
    // FILE_ID.SUB is a directory, which does not count.
    r.run.intake.listings.assign(7, "FILE_ID.OLD");
    r.dir.write("In/FILEID.LST", "A.ZIP        Text\r\n");
    fs::create_directories(r.dir.host("In/FILE_ID.SUB"));
    EXPECT_EQ(checkinbound_file_ids(r.run.intake), 1);
    EXPECT_EQ(r.run.intake.listings.size(), 7u);
}

// How the lines of one listing turn into tick files.
struct LinesCase {
    const char *name;
    std::string listing;
    std::vector<std::pair<std::string, std::string>> ticks; // name field, description
};

class ListingLines : public testing::TestWithParam<LinesCase> {};

TEST_P(ListingLines, TickFilesWritten) {
    const LinesCase &c = GetParam();
    FileIdRun r;
    r.dir.write("In/FILE_ID.LST", c.listing);
    r.convert();
    Names expectednames;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        expectednames.push_back(grvl(static_cast<int>(i) + 1));
        EXPECT_EQ(r.dir.read("In/" + expectednames.back()),
                  tickfile(c.ticks[i].first, c.ticks[i].second));
    }
    // Comparing the whole directory also proves that no extra tick file was written and that the
    // listing was deleted, even one without any entry.
    EXPECT_EQ(r.names("In"), expectednames);
    EXPECT_EQ(r.terminal.texts, Names{});
}

// Thirteen columns before the description and these 66 characters make 79, the longest line that
// is read in full.
const std::string A66(66, 'a');

// Text within the first thirteen columns starts an entry; thirteen blanks followed by text
// continue the one before. ContinuationKeepsItsBlanks has sixteen blanks: thirteen are cut and
// three stay behind the joining blank, which gives four between One and two. In LineOfEighty the b
// is character 80 and is lost. The literal with \x1a is split because the B after it would be read
// as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingLines,
    testing::Values(
        LinesCase{"NameAloneGivesEmptyDescription", "A.ZIP\r\n", {{"A.ZIP", ""}}},
        LinesCase{"LastLineWithoutLineEnd", "A.ZIP        Text", {{"A.ZIP       ", "Text"}}},
        LinesCase{"PlainLineFeeds",
                  "A.ZIP        One\n             two\n",
                  {{"A.ZIP       ", "One two"}}},
        LinesCase{"ColumnsAreFixed", "A.ZIP Some text\r\n", {{"A.ZIP Some t", "xt"}}},
        LinesCase{"ColumnThirteenDropped", "LONGNAME.ZIP-Text\r\n", {{"LONGNAME.ZIP", "Text"}}},
        LinesCase{"NameFieldWithBlanksOnly", "A.ZIP        \r\n", {{"A.ZIP       ", ""}}},
        LinesCase{"TwelveBlanksStartAnEntry", "            xDesc\r\n", {{"            ", "Desc"}}},
        LinesCase{"ContinuationBeforeFirstEntryIgnored",
                  "             orphan\r\nA.ZIP        Text\r\n",
                  {{"A.ZIP       ", "Text"}}},
        LinesCase{"BlankLinesNeitherStartNorContinue",
                  "A.ZIP        Text\r\n\r\n                    \r\n             more\r\n  \r\n"
                  "B.ZIP        Other\r\n",
                  {{"A.ZIP       ", "Text more"}, {"B.ZIP       ", "Other"}}},
        LinesCase{"ContinuationKeepsItsBlanks",
                  "A.ZIP        One\r\n                two  \r\n",
                  {{"A.ZIP       ", "One    two  "}}},
        LinesCase{"EmptyListing", "", {}}, LinesCase{"BlankLinesOnly", "\r\n   \r\n\r\n", {}},
        LinesCase{"CtrlZEndsTheListing",
                  "A.ZIP        Text\r\n\x1a"
                  "B.ZIP        More\r\n",
                  {{"A.ZIP       ", "Text"}}},
        LinesCase{"DescriptionsAreNotFormats",
                  "P.ZIP        100%s %d %n%%\r\n",
                  {{"P.ZIP       ", "100%s %d %n%%"}}},
        // 79 characters before the line end fill the room exactly: nothing is lost.
        LinesCase{"LineOfSeventyNine",
                  "L.ZIP        " + A66 + "\r\nM.ZIP        Next\r\n",
                  {{"L.ZIP       ", A66}, {"M.ZIP       ", "Next"}}},
        // Of a longer line the rest is skipped, never taken as a line of its own.
        LinesCase{"LineOfEighty",
                  "L.ZIP        " + A66 + "b\r\nM.ZIP        Next\r\n",
                  {{"L.ZIP       ", A66}, {"M.ZIP       ", "Next"}}},
        LinesCase{"LongLineRestSkipped",
                  "L.ZIP        " + A66 + std::string(200, 'b') + "\r\n             more\r\n",
                  {{"L.ZIP       ", A66 + " more"}}},
        LinesCase{"LongContinuationCut",
                  "L.ZIP        Text\r\n             " + A66 + "NEXT.ZIP     Lost\r\n",
                  {{"L.ZIP       ", "Text " + A66}}},
        LinesCase{
            "LongLastLineWithoutLineEnd", "L.ZIP        " + A66 + "bbbb", {{"L.ZIP       ", A66}}}),
    [](const testing::TestParamInfo<LinesCase> &info) { return info.param.name; });

TEST(FileId, TwoHundredListingsFirst149Converted) {
    FileIdRun r;
    char name[16], line[64];
    // Three-digit extensions make name order and number order the same, so it is certain which 149
    // listings come first. They count from 0 and tick files from 1: FILE_ID.148 becomes
    // GRVL0149.TIC, and FILE_ID.149 and later stay.
    for (int i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "In/FILE_ID.%03d", i);
        std::snprintf(line, sizeof line, "F%03d.ZIP     Listing %03d\r\n", i, i);
        r.dir.write(name, line);
    }
    EXPECT_EQ(r.convert(), 0);
    EXPECT_EQ(r.run.intake.listings.size(), 149u);
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), tickfile("F000.ZIP    ", "Listing 000"));
    EXPECT_EQ(r.dir.read("In/GRVL0149.TIC"), tickfile("F148.ZIP    ", "Listing 148"));
    EXPECT_FALSE(r.dir.exists("In/GRVL0150.TIC"));
    EXPECT_FALSE(r.dir.exists("In/FILE_ID.148"));
    EXPECT_TRUE(r.dir.exists("In/FILE_ID.149"));
    EXPECT_TRUE(r.dir.exists("In/FILE_ID.199"));
    EXPECT_EQ(r.names("In").size(), 149u + 51u);
}

// GRVL0001.TIC up to GRVLlast.TIC in the inbound directory, empty.
void fillinbound(FileIdRun &r, int last) {
    // No gap may be left between 1 and last, because the search would fill it first.
    for (int n = 1; n <= last; ++n)
        r.dir.write("In/" + grvl(n), "");
}

const std::string TOO_MANY = "\nFatal error : Too many GRVL????.TIC files in directory C:\\In\\";

TEST(FileId, LastNumberUsedThenRunEnds) {
    FileIdRun r;
    // 9997 is the highest number given out. The first entry gets it, and the second ends the run
    // although 9998 and 9999 are free. The listing then stays, since it was not converted to its
    // end.
    fillinbound(r, 9996);
    r.dir.write("In/FILE_ID.LST", "A.ZIP        First\r\nB.ZIP        Second\r\n");
    r.convert();
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(r.terminal.texts, Names{TOO_MANY});
    // The tick file written before the end is complete; nothing further is written.
    EXPECT_EQ(r.dir.read("In/GRVL9997.TIC"), tickfile("A.ZIP       ", "First"));
    EXPECT_FALSE(r.dir.exists("In/GRVL9998.TIC"));
    EXPECT_FALSE(r.dir.exists("In/GRVL9999.TIC"));
    EXPECT_FALSE(r.run.intake.idtic.isopen());
    EXPECT_TRUE(r.dir.exists("In/FILE_ID.LST"));
}

class GrvlLimit : public testing::TestWithParam<int> {};

TEST_P(GrvlLimit, AllNumbersTakenEndsTheRun) {
    FileIdRun r;
    fillinbound(r, GetParam());
    r.dir.write("In/FILE_ID.LST", "A.ZIP        Text\r\n");
    r.convert();
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(r.terminal.texts, Names{TOO_MANY});
    // The plus one is the listing.
    EXPECT_EQ(r.names("In").size(), static_cast<std::size_t>(GetParam()) + 1);
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), "");
    EXPECT_TRUE(r.dir.exists("In/FILE_ID.LST"));
}

// 9998 free or not makes no difference.
INSTANTIATE_TEST_SUITE_P(Cases, GrvlLimit, testing::Values(9997, 9998));

TEST(FileId, ListingAfterManyExistingTickFiles) {
    FileIdRun r;
    fillinbound(r, 3000);
    std::string listing;
    for (int i = 0; i < 40; ++i)
        listing += "F" + std::to_string(100 + i) + ".ZIP     Entry\r\n";
    r.dir.write("In/FILE_ID.LST", listing);
    r.convert();
    EXPECT_EQ(r.dir.read("In/GRVL3001.TIC"), tickfile("F100.ZIP    ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL3040.TIC"), tickfile("F139.ZIP    ", "Entry"));
    EXPECT_FALSE(r.dir.exists("In/FILE_ID.LST"));
}

// A long listing after many kept tick files: each entry's search for a free number goes on
// from the entry before and finds the same free numbers as a search from 1.
TEST(FileId, LongListingGetsConsecutiveFreeNumbers) {
    FileIdRun r;
    r.set(DELETETICK, "N");
    // Leaves 2 as the only gap below 2001. With 2003 taken in the inbound directory and 2005 in
    // Bad, the free numbers are 2, 2001, 2002, 2004, 2006 and on from there. F1004 is the fifth
    // entry and gets 2006, so the 300th gets 2006 + 295 = 2301.
    for (int n = 1; n <= 2000; ++n)
        if (n != 2)
            r.dir.write("Tick/" + grvl(n), "old");
    r.dir.write("In/GRVL2003.TIC", "old");
    r.dir.write("Bad/GRVL2005.TIC", "old");
    std::string listing;
    for (int i = 0; i < 300; ++i)
        listing += "F" + std::to_string(1000 + i) + ".ZIP    Entry\r\n";
    r.dir.write("In/FILE_ID.LST", listing);
    r.convert();
    EXPECT_EQ(r.dir.read("In/GRVL0002.TIC"), tickfile("F1000.ZIP   ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL2001.TIC"), tickfile("F1001.ZIP   ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL2002.TIC"), tickfile("F1002.ZIP   ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL2003.TIC"), "old");
    EXPECT_EQ(r.dir.read("In/GRVL2004.TIC"), tickfile("F1003.ZIP   ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL2006.TIC"), tickfile("F1004.ZIP   ", "Entry"));
    EXPECT_EQ(r.dir.read("In/GRVL2301.TIC"), tickfile("F1299.ZIP   ", "Entry"));
    EXPECT_EQ(r.names("In").size(), 301u);
    EXPECT_FALSE(r.dir.exists("In/FILE_ID.LST"));
}

TEST(FileId, UnreadableListingIsKept) {
    FileIdRun r;
    r.dir.write("In/FILE_ID.LST", "A.ZIP        Text\r\n");
    r.dir.write("In/FILE_ID.TXT", "B.ZIP        Other\r\n");
    // The two steps are called one by one, because convert() leaves no moment between them for the
    // swap below.
    ASSERT_EQ(checkinbound_file_ids(r.run.intake), 0);
    // Between the search and the conversion the listing turns into a directory.
    fs::remove(r.dir.host("In/FILE_ID.LST"));
    fs::create_directory(r.dir.host("In/FILE_ID.LST"));
    convert_id_to_tic(r.run.intake);
    EXPECT_EQ(r.terminal.texts, Names{"\nCannot read file C:\\In\\FILE_ID.LST, it is kept."});
    EXPECT_TRUE(fs::is_directory(r.dir.host("In/FILE_ID.LST")));
    // The listing that could not be read used up no number, and the one after it was still
    // converted.
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), tickfile("B.ZIP       ", "Other"));
    EXPECT_EQ(r.names("In"), (Names{"FILE_ID.LST", "GRVL0001.TIC"}));
}

TEST(FileId, TickFileThatCannotBeCreatedSkipsItsEntry) {
    FileIdRun r;
    // An inbound directory whose path leaves room for "FILE_ID" but not for "GRVL0001.TIC":
    // the system refuses to create the tick file (name too long).
    std::string host = r.dir.path() + "/", dos = "C:\\";
    // 4096 is the Linux limit for a path with its closing NUL. The loop adds names of 200
    // characters, below the usual limit of 255 for one name, and the last part brings the
    // directory path to 4084. FILE_ID then gives 4091 and fits, while the twelve characters of
    // GRVL0001.TIC give 4096 and leave no room for the NUL.
    for (char part = 'a'; host.size() + 201 < 4096 - 12; ++part) {
        host += std::string(200, part) + "/";
        dos += std::string(200, part) + "\\";
    }
    std::string last(4096 - 12 - 1 - host.size(), 'z');
    host += last + "/";
    dos += last + "\\";
    ASSERT_EQ(host.size() + 12, 4096u);
    fs::create_directories(host);
    r.set(INBOUND, dos);
    r.dir.write(host.substr(r.dir.path().size() + 1) + "FILE_ID",
                "A.ZIP        Text\r\n             more\r\nB.ZIP        Other\r\n");
    EXPECT_EQ(r.convert(), 0);
    EXPECT_EQ(r.exitcode, -1);
    // Both entries name GRVL0001.TIC because a number that could not be used stays free. The
    // continuation line "more" belongs to the skipped entry and gives no message of its own.
    EXPECT_EQ(r.terminal.texts,
              (Names{"\nCannot create tick file " + dos + "GRVL0001.TIC, entry skipped.",
                     "\nCannot create tick file " + dos + "GRVL0001.TIC, entry skipped.",
                     "\nNot every entry of " + dos + "FILE_ID was converted, it is kept."}));
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(host))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, Names{"FILE_ID"});
}

// Ignores SIGXFSZ and limits the size of files written while it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with an error instead, so this must be done before the limit is in force and undone
        // after it is lifted.
        previoushandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered: an unprivileged process could not raise a lowered hard
        // limit again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previoushandler);
    }

  private:
    rlimit previous{};
    void (*previoushandler)(int) = nullptr;
};

TEST(FileId, TickFileThatCannotBeWrittenIsRemoved) {
    FileIdRun r;
    // Written before the limit is set, as the listing itself takes 182 bytes. The tick file of its
    // second entry would need 194: 54 for the Area, File and Origin lines, 5 for "Desc ", 133 for
    // the two texts with the blank between them and 2 for the line end.
    r.dir.write("In/FILE_ID.LST", "A.ZIP        Short\r\n"
                                  "B.ZIP        " +
                                      A66 + "\r\n             " + A66 + "\r\n");
    {
        FileSizeLimit limit(100); // room for the first tick file (66 bytes), not the second
        r.convert();
    }
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), tickfile("A.ZIP       ", "Short"));
    EXPECT_EQ(r.terminal.texts,
              (Names{"\nCannot write tick file C:\\In\\GRVL0002.TIC, entry skipped.",
                     "\nNot every entry of C:\\In\\FILE_ID.LST was converted, it is kept."}));
    EXPECT_EQ(r.names("In"), (Names{"FILE_ID.LST", "GRVL0001.TIC"}));
}

// The number of a tick file removed because it could not be written is free again for the next
// entry, as a search from 1 finds it.
TEST(FileId, NumberOfRemovedTickFileIsTakenAgain) {
    FileIdRun r;
    // The tick file for B.ZIP passes 100 bytes again, so it takes number 2 and loses it; the one
    // for C.ZIP has 71 bytes and fits.
    r.dir.write("In/FILE_ID.LST", "A.ZIP        Short\r\n"
                                  "B.ZIP        " +
                                      A66 + "\r\n             " + A66 +
                                      "\r\n"
                                      "C.ZIP        Also short\r\n");
    {
        FileSizeLimit limit(100);
        r.convert();
    }
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), tickfile("A.ZIP       ", "Short"));
    EXPECT_EQ(r.dir.read("In/GRVL0002.TIC"), tickfile("C.ZIP       ", "Also short"));
    EXPECT_EQ(r.names("In"), (Names{"FILE_ID.LST", "GRVL0001.TIC", "GRVL0002.TIC"}));
}

} // namespace

// A tick file has no name until it is complete, so a run stopped by force never leaves a partial
// tick file for the next run to process.
TEST(FileId, TickFileUnnamedUntilComplete) {
    FileIdRun r;
    // Steps through the conversion by hand. This call first completes the tick file of the entry
    // before, if one is open, and then opens one for the new entry, so the fate of A.ZIP shows
    // only at the call for B.ZIP.
    ASSERT_EQ(getnewnameandopentic(r.run.intake, "A.ZIP       "), 0);
    r.run.intake.idtic.write("Half a descrip");
    // Flushed so that the empty directory below means data without a name, not data still waiting
    // in the buffer.
    r.run.intake.idtic.flush();
    EXPECT_EQ(r.names("In"), Names{});
    // Something that takes the name meanwhile is never replaced.
    r.dir.write("In/GRVL0001.TIC", "arrived meanwhile");
    // The result is about the new entry: it is 0 although A.ZIP has just lost its name to the file
    // that arrived.
    ASSERT_EQ(getnewnameandopentic(r.run.intake, "B.ZIP       "), 0);
    EXPECT_EQ(r.terminal.texts,
              Names{"\nCannot create tick file C:\\In\\GRVL0001.TIC, entry skipped."});
    EXPECT_EQ(r.dir.read("In/GRVL0001.TIC"), "arrived meanwhile");
    EXPECT_EQ(r.names("In"), Names{"GRVL0001.TIC"});
    // Only the text is written here; the line end in the expected file comes from the call that
    // completes the entry.
    r.run.intake.idtic.write("Other");
    EXPECT_EQ(getnewnameandopentic(r.run.intake, "C.ZIP       "), 0);
    EXPECT_EQ(r.dir.read("In/GRVL0002.TIC"), tickfile("B.ZIP       ", "Other"));
}
