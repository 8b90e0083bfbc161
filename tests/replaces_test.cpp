// REPLACES with DOS wildcards, and areas that share a directory: whole runs of the program,
// expected lists written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "support/pointsystem.h"

namespace {

// The box is 78 columns wide: a corner, 76 line characters and the other corner, as bytes of code
// page 437. The lists are compared byte for byte, so these escapes and the CR LF must not be
// turned into another encoding.
const std::string TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\r\n";
const std::string BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\r\n";

// Fills up with blanks on the right and does not cut: text as wide as the field or wider comes
// back whole. The sizes are compared before they are subtracted because they are unsigned, and a
// longer text would otherwise wrap to a huge count of blanks.
std::string padded(const std::string &text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// The box that begins an area's section.
std::string box(const std::string &area, const std::string &directory,
                const std::string &description) {
    std::string right = "Directory " + directory + " \xB3";
    // Both lines come out at 78 columns, like TOP and BOTTOM: 7 + 15 + 1 + 55 for Area and 9 + 67
    // + 2 for Desc. An area name over 15 characters or a description over 67 would push the right
    // border out.
    return TOP + "\xB3 Area " + padded(area, 15) + " " + std::string(55 - right.size(), ' ') +
           right + "\r\n\xB3 Desc : " + padded(description, 67) + " \xB3\r\n" + BOTTOM;
}

// The name takes 12 columns, the size 8 (right-aligned) and the date with its blanks 13, so the
// description starts after 33 characters. The date is fixed, so a file that the run takes in is
// expected with this same date. A size may have at most 8 digits, since the count of blanks is
// unsigned.
std::string entry(const std::string &name, int size, const std::string &description) {
    std::string digits = std::to_string(size);
    return padded(name, 12) + std::string(8 - digits.size(), ' ') + digits + " Oct- 5-1996 " +
           description + "\r\n";
}

// The list is named by its DOS path here, while the tests write and read it by a path below the
// test directory. Expected lists reuse these two lines, so a run has to leave them as they were.
std::string head(const std::string &list) {
    return "; " + list + " created by Garvelin v1.00.\r\n; Kept up to date by Garvelin v1.00.\r\n";
}

// Both boxes are built while static objects are initialised, which within one source file goes in
// order of definition, so TOP and BOTTOM have to stay above them.
const std::string NODEDIFF_BOX = box("NODEDIFF", "C:\\Files\\Nodediff\\", "Nodelist differences");
const std::string FIDONEWS_BOX = box("FIDONEWS", "C:\\Files\\FidoNews\\", "The FidoNews");

// Weekly files of NODEDIFF, a file of the area that the pattern does not match, and a file of
// FIDONEWS (listed in the same list) that it would match.
struct WeeklyFiles : testing::Test {
    // gtest builds a new fixture object for each test, so files that one run removes are there
    // again for the next.
    PointSystem point{"REPLACES Y\n"};

    WeeklyFiles() {
        // The size in an entry is the length of the text written for that file below, and the
        // total is their sum: 5 + 12 + 7 + 9 = 33. If a file's text changes, its entry and the
        // totals have to follow.
        point.dir.write(
            "Files/ALLFILES.LST",
            head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX + entry("NODEDIFF.A05", 5, "Diff 5") +
                entry("NODEDIFF.A12", 12, "Diff 12") + entry("NODELIST.Z12", 7, "Nodelist") +
                FIDONEWS_BOX + entry("NODEDIFF.A99", 9, "Not a diff") +
                "\r\nTotal amount of bytes : 33\r\n");
        point.file("Files/Nodediff/NODEDIFF.A05", "01234");
        point.file("Files/Nodediff/NODEDIFF.A12", "0123456789ab");
        point.file("Files/Nodediff/NODELIST.Z12", "nodlist");
        point.file("Files/FidoNews/NODEDIFF.A99", "not diff!");
        point.file("In/NODEDIFF.A19", "0123456789abcdefghi");
    }
};

TEST_F(WeeklyFiles, WildcardRemovesEveryMatchingEntryOfTheArea) {
    // The pattern also matches NODEDIFF.A19, which is already in the area's directory when the old
    // files are removed. The new file has to survive its own Replaces line.
    point.tick("In/ND000019.TIC", "Area NODEDIFF\nFile NODEDIFF.A19\nOrigin 2:280/1\n"
                                  "Replaces NODEDIFF.*\nDesc Diff 19\n");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A19 NODELIST.Z12");
    EXPECT_EQ(listing(point.dir, "Files/FidoNews"), "NODEDIFF.A99");
    // Two entries give way to one, so the total becomes 33 - 5 - 12 + 19 = 35.
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                  entry("NODEDIFF.A19", 19, "Diff 19") + entry("NODELIST.Z12", 7, "Nodelist") +
                  FIDONEWS_BOX + entry("NODEDIFF.A99", 9, "Not a diff") +
                  "\r\nTotal amount of bytes : 35\r\n");
    // The messages are searched for as one string, so their order is tested too: the new file is
    // moved in first, then the old ones go in the order of the list, then the description is
    // added, with nothing said in between.
    const std::string removals =
        "\nNODEDIFF.A19 moving to C:\\Files\\Nodediff\\NODEDIFF.A19"
        "\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A05, replaced by NODEDIFF.A19."
        "\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A12, replaced by NODEDIFF.A19."
        "\nAdding description to file ";
    EXPECT_NE(result.output.find(removals), std::string::npos) << result.output;
    EXPECT_NE(point.dir.read("Garvelin.log").find(crlf(removals)), std::string::npos);
    // Lines of the message are parted by a lone CR, and 33 blanks put the text under the
    // description column of entry(). The message names the files that were removed, not the
    // pattern.
    std::string message = point.dir.read("Mail/2.msg");
    EXPECT_NE(message.find("\r" + std::string(33, ' ') + "Replaces NODEDIFF.A05 "),
              std::string::npos);
    EXPECT_NE(message.find("\r" + std::string(33, ' ') + "Replaces NODEDIFF.A12 "),
              std::string::npos);
}

TEST_F(WeeklyFiles, WildcardThatMatchesNothingIsSaidOnce) {
    point.tick("In/ND000019.TIC", "Area NODEDIFF\nFile NODEDIFF.A19\nOrigin 2:280/1\n"
                                  "Replaces NODEOLD.*\nDesc Diff 19\n");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    const std::string said = "\nNo file of area NODEDIFF matches Replaces NODEOLD.*.";
    std::size_t at = result.output.find(said);
    EXPECT_NE(at, std::string::npos) << result.output;
    // Searching on from one character past the first hit would find a second copy. If there was no
    // first hit, at + 1 wraps to 0 and this check passes, but the one above has then failed
    // already.
    EXPECT_EQ(result.output.find(said, at + 1), std::string::npos);
    EXPECT_EQ(result.output.find("\nRemoving "), std::string::npos);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"),
              "NODEDIFF.A05 NODEDIFF.A12 NODEDIFF.A19 NODELIST.Z12");
}

// NDLOCAL files into the directory of NODEDIFF (written another way) and keeps its own list: a
// file that both list goes from both lists; one that only NDLOCAL lists is no file of NODEDIFF's
// and stays.
TEST(SharedDirectory, NoListKeepsAnEntryOfARemovedFile) {
    PointSystem point("REPLACES Y\n");
    // The two directories differ in case and in the closing backslash, so they are the same only
    // when compared as DOS paths. The last field of a line is the list that the area keeps.
    point.dir.write("FileEcho.cfg",
                    crlf("NODEDIFF \"Nodelist differences\" C:\\Files\\Nodediff "
                         "C:\\Files\\ALLFILES.LST\n"
                         "NDLOCAL \"Local diffs\" c:\\files\\NODEDIFF\\ C:\\Files\\LOCAL.LST\n"));
    point.dir.write("Files/ALLFILES.LST", head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                                              entry("NODEDIFF.A12", 12, "Diff 12") +
                                              "\r\nTotal amount of bytes : 12\r\n");
    const std::string localbox = box("NDLOCAL", "c:\\files\\NODEDIFF\\", "Local diffs");
    // NODEDIFF.A12 has another description here than in ALLFILES.LST, so the entry has to be found
    // by its name and not by the whole line. NODEDIFF.B01 matches the pattern as well, but stands
    // in this list alone. The total is 12 + 3 = 15.
    point.dir.write("Files/LOCAL.LST", head("C:\\Files\\LOCAL.LST") + localbox +
                                           entry("NODEDIFF.A12", 12, "Diff 12 again") +
                                           entry("NODEDIFF.B01", 3, "Local diff") +
                                           "\r\nTotal amount of bytes : 15\r\n");
    point.file("Files/Nodediff/NODEDIFF.A12", "0123456789ab");
    point.file("Files/Nodediff/NODEDIFF.B01", "b01");
    point.tick("In/ND000019.TIC", "Area NODEDIFF\nFile NODEDIFF.A19\nOrigin 2:280/1\n"
                                  "Replaces NODEDIFF.*\nDesc Diff 19\n");
    point.file("In/NODEDIFF.A19", "0123456789abcdefghi");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A19 NODEDIFF.B01");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                                                        entry("NODEDIFF.A19", 19, "Diff 19") +
                                                        "\r\nTotal amount of bytes : 19\r\n");
    // The tick is for NODEDIFF, yet this list is rewritten too: NODEDIFF.A12 leaves it and the
    // total drops to 15 - 12 = 3. The new file is not added here.
    EXPECT_EQ(point.dir.read("Files/LOCAL.LST"), head("C:\\Files\\LOCAL.LST") + localbox +
                                                     entry("NODEDIFF.B01", 3, "Local diff") +
                                                     "\r\nTotal amount of bytes : 3\r\n");
    EXPECT_NE(result.output.find("\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A12, replaced by "
                                 "NODEDIFF.A19.\n"),
              std::string::npos)
        << result.output;
    // The file that stays is not mentioned at all, not even as one passed over.
    EXPECT_EQ(result.output.find("NODEDIFF.B01"), std::string::npos);
}

// The entry of a file whose name is too long for the name field: the name on a line of its own,
// the head below it with an empty name field.
std::string longentry(const std::string &name, int size, const std::string &description) {
    // With a size of 8 the second line starts with 12 + 7 = 19 blanks before the digit.
    return name + "\r\n" + entry("", size, description);
}

// The 33 blanks are the 12 + 8 + 13 columns of entry(), so the text stands under the description.
const std::string CONTINUED = std::string(33, ' ') + "and its notes\r\n";

// With LONGNAMES Y a weekly file with a long name replaces last week's, named as the list has it
// but in another case and with its blanks; the older entry goes with its head and continuation
// lines, its size leaves the total.
TEST(LongNameReplaces, ThePlainNameOfLastWeeksFile) {
    PointSystem point("REPLACES Y\nLONGNAMES Y\n");
    point.dir.write(
        "Files/ALLFILES.LST",
        head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX + entry("NODELIST.Z12", 7, "Nodelist") +
            longentry("weekly nodelist 2026-18.zip", 6, "Week 18") + CONTINUED + FIDONEWS_BOX +
            entry("NEWS.TXT", 4, "News") + "\r\nTotal amount of bytes : 17\r\n");
    point.file("Files/Nodediff/NODELIST.Z12", "nodlist");
    point.file("Files/Nodediff/weekly nodelist 2026-18.zip", "week18");
    point.file("Files/FidoNews/NEWS.TXT", "news");
    // With LONGNAMES Y the file waits in In under its Lfile name and is listed under it;
    // WEEKLY19.ZIP appears in none of the expected results. The name after Replaces holds blanks,
    // so it runs on to the end of its line.
    point.tick("In/WEEKLY.TIC", "Area NODEDIFF\nFile WEEKLY19.ZIP\n"
                                "Lfile weekly nodelist 2026-19.zip\nOrigin 2:280/1\n"
                                "Replaces Weekly Nodelist 2026-18.ZIP\nDesc Week 19\n");
    point.file("In/weekly nodelist 2026-19.zip", "week 19!");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODELIST.Z12 weekly nodelist 2026-19.zip");
    // If the continuation line stayed behind, it would show up here as a stray line of another
    // entry. The total is 17 - 6 + 8 = 19.
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                  entry("NODELIST.Z12", 7, "Nodelist") +
                  longentry("weekly nodelist 2026-19.zip", 8, "Week 19") + FIDONEWS_BOX +
                  entry("NEWS.TXT", 4, "News") + "\r\nTotal amount of bytes : 19\r\n");
    // The message spells the removed name as the list does, not as the tick does.
    EXPECT_NE(result.output.find("\nRemoving C:\\Files\\Nodediff\\weekly nodelist 2026-18.zip, "
                                 "replaced by weekly nodelist 2026-19.zip.\n"),
              std::string::npos)
        << result.output;
    std::string message = point.dir.read("Mail/2.msg");
    EXPECT_NE(message.find("\r" + std::string(33, ' ') + "Replaces weekly nodelist 2026-18.zip"),
              std::string::npos)
        << message;
}

// The weekly files of NODEDIFF under long names, a file of the area that a long pattern only
// matches by the part of its name that DOS sees (NODELIST.ZIP for "nodelist-*.zip"), one of
// another extension, and one of FIDONEWS (in the same list) that the pattern matches.
struct LongWeeklyFiles {
    // The settings are passed in because the same files are needed with LONGNAMES Y and N. The
    // strings declared below have default initialisers, so they are ready before this body joins
    // them into the list. The total is 5 + 4 + 6 + 3 + 2 = 20.
    explicit LongWeeklyFiles(const std::string &settings) : point(settings) {
        point.dir.write("Files/ALLFILES.LST", head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                                                  WEEK17 + NOTES + WEEK18 + SHORT + FIDONEWS_BOX +
                                                  NEWS + "\r\nTotal amount of bytes : 20\r\n");
        point.file("Files/Nodediff/Nodelist-2026-17.ZIP", "week7");
        point.file("Files/Nodediff/nodelist-2026-18.txt", "note");
        point.file("Files/Nodediff/nodelist-2026-18.zip", "week18");
        point.file("Files/Nodediff/NODELIST.ZIP", "nod");
        point.file("Files/FidoNews/nodelist-2026-16.zip", "16");
    }

    const std::string WEEK17 = longentry("Nodelist-2026-17.ZIP", 5, "Week 17");
    const std::string NOTES = longentry("nodelist-2026-18.txt", 4, "Notes");
    const std::string WEEK18 = longentry("nodelist-2026-18.zip", 6, "Week 18") + CONTINUED;
    // NODELIST.ZIP has exactly 12 characters and fits the name field, so it takes the one-line
    // form; the other names have 20 and need longentry().
    const std::string SHORT = entry("NODELIST.ZIP", 3, "Short name");
    const std::string NEWS = longentry("nodelist-2026-16.zip", 2, "Not ours");
    PointSystem point;
};

TEST(LongNameReplaces, AWildcardTakesEveryLongNameOfTheAreaThatMatchesAsAWhole) {
    LongWeeklyFiles weekly("REPLACES Y\nLONGNAMES Y\n");
    PointSystem &point = weekly.point;
    // Case does not count in the match: Nodelist-2026-17.ZIP goes too. NODELIST.ZIP lacks the
    // hyphen that the pattern asks for, and the .txt file has the wrong ending.
    point.tick("In/WEEKLY.TIC", "Area NODEDIFF\nFile NODEL19.ZIP\n"
                                "Lfile nodelist-2026-19.zip\nOrigin 2:280/1\n"
                                "Replaces nodelist-*.zip\nDesc Week 19\n");
    point.file("In/nodelist-2026-19.zip", "week 19!");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    // The expected names stand in byte order, so capitals come before small letters.
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"),
              "NODELIST.ZIP nodelist-2026-18.txt nodelist-2026-19.zip");
    EXPECT_EQ(listing(point.dir, "Files/FidoNews"), "nodelist-2026-16.zip");
    // The continuation line of week 18 is gone with its entry, and the total is 20 - 5 - 6 + 8 =
    // 17.
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX + weekly.NOTES +
                  longentry("nodelist-2026-19.zip", 8, "Week 19") + weekly.SHORT + FIDONEWS_BOX +
                  weekly.NEWS + "\r\nTotal amount of bytes : 17\r\n");
    const std::string removals =
        "\nRemoving C:\\Files\\Nodediff\\Nodelist-2026-17.ZIP, replaced by nodelist-2026-19.zip."
        "\nRemoving C:\\Files\\Nodediff\\nodelist-2026-18.zip, replaced by nodelist-2026-19.zip."
        "\nAdding description to file ";
    EXPECT_NE(result.output.find(removals), std::string::npos) << result.output;
}

// With LONGNAMES N a pattern takes only the 8.3 names of the list, as before long names: the
// entries with long names, their head and continuation lines and their files stay, and a long
// pattern is no usable name.
TEST(LongNameReplaces, WithoutLongNamesOnlyShortNamesAreReplaced) {
    struct Case {
        const char *replaces;
        bool shortgone;
    };
    // NODELIST.* takes NODELIST.ZIP but not nodelist-2026-18.zip, though its first eight letters
    // are the same. The second pattern takes nothing.
    for (Case c : {Case{"NODELIST.*", true}, Case{"nodelist-*.zip", false}}) {
        SCOPED_TRACE(c.replaces);
        LongWeeklyFiles weekly("REPLACES Y\nLONGNAMES N\n");
        PointSystem &point = weekly.point;
        point.tick("In/WEEKLY.TIC", "Area NODEDIFF\nFile NODEL19.ZIP\n"
                                    "Lfile nodelist-2026-19.zip\nOrigin 2:280/1\nReplaces " +
                                        std::string(c.replaces) + "\nDesc Week 19\n");
        // The tick still has an Lfile line, but with LONGNAMES N the file waits, and is listed,
        // under the name of the File line.
        point.file("In/NODEL19.ZIP", "week 19!");
        ProgramResult result = point.run();
        EXPECT_EQ(result.exitcode, 0);
        EXPECT_EQ(listing(point.dir, "Files/Nodediff"),
                  std::string("NODEL19.ZIP ") + (c.shortgone ? "" : "NODELIST.ZIP ") +
                      "Nodelist-2026-17.ZIP nodelist-2026-18.txt nodelist-2026-18.zip");
        // With nothing replaced the total is 20 + 8 = 28; when NODELIST.ZIP goes, its 3 bytes
        // leave and 25 remain.
        EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
                  head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                      entry("NODEL19.ZIP", 8, "Week 19") + weekly.WEEK17 + weekly.NOTES +
                      weekly.WEEK18 + (c.shortgone ? "" : weekly.SHORT) + FIDONEWS_BOX +
                      weekly.NEWS + "\r\nTotal amount of bytes : " + (c.shortgone ? "25" : "28") +
                      "\r\n");
        // Two truth values are compared, so a removal must be told when the short name goes and
        // must not be told when it stays.
        EXPECT_EQ(result.output.find("\nRemoving ") != std::string::npos, c.shortgone)
            << result.output;
    }
}

// Names of a list that lead outside the area's directory are no files of the area, whatever a
// pattern matches: nothing outside goes, and their entries stay.
TEST(LongNameReplaces, ListedPathsAreNeverReplaced) {
    PointSystem point("REPLACES Y\nLONGNAMES Y\n");
    // Seen from Files/Nodediff the first path leads to Victim.txt at the top and the second to
    // Files/VIC.TXT, one with slashes and one with a backslash. Both files exist, with the 8 bytes
    // the list gives them, so a wrong removal would show.
    const std::string paths = longentry("../../Victim.txt", 8, "Not a file of the area") +
                              entry("..\\VIC.TXT", 8, "Nor this");
    point.dir.write("Files/ALLFILES.LST", head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX + paths +
                                              "\r\nTotal amount of bytes : 16\r\n");
    point.dir.write("Victim.txt", "precious");
    point.dir.write("Files/VIC.TXT", "precious");
    // The pattern * matches the new file as well, which has to stay: the list ends with it, at 16
    // + 8 = 24 bytes.
    point.tick("In/WEEKLY.TIC", "Area NODEDIFF\nFile NODEL19.ZIP\nOrigin 2:280/1\n"
                                "Replaces *\nDesc Week 19\n");
    point.file("In/NODEL19.ZIP", "week 19!");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(point.dir.read("Victim.txt"), "precious");
    EXPECT_EQ(point.dir.read("Files/VIC.TXT"), "precious");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                                                        paths + entry("NODEL19.ZIP", 8, "Week 19") +
                                                        "\r\nTotal amount of bytes : 24\r\n");
    EXPECT_EQ(result.output.find("\nRemoving "), std::string::npos) << result.output;
}

} // namespace
