// REPLACES with DOS wildcards, and areas that share a directory: whole runs of the program,
// expected lists written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "support/pointsystem.h"

namespace {

const std::string TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\r\n";
const std::string BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\r\n";

std::string padded(const std::string &text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// The box that begins an area's section.
std::string box(const std::string &area, const std::string &directory,
                const std::string &description) {
    std::string right = "Directory " + directory + " \xB3";
    return TOP + "\xB3 Area " + padded(area, 15) + " " + std::string(55 - right.size(), ' ') +
           right + "\r\n\xB3 Desc : " + padded(description, 67) + " \xB3\r\n" + BOTTOM;
}

std::string entry(const std::string &name, int size, const std::string &description) {
    std::string digits = std::to_string(size);
    return padded(name, 12) + std::string(8 - digits.size(), ' ') + digits + " Oct- 5-1996 " +
           description + "\r\n";
}

std::string head(const std::string &list) {
    return "; " + list + " created by Garvelin v1.00.\r\n; Kept up to date by Garvelin v1.00.\r\n";
}

const std::string NODEDIFF_BOX = box("NODEDIFF", "C:\\Files\\Nodediff\\", "Nodelist differences");
const std::string FIDONEWS_BOX = box("FIDONEWS", "C:\\Files\\FidoNews\\", "The FidoNews");

// Weekly files of NODEDIFF, a file of the area that the pattern does not match, and a file of
// FIDONEWS (listed in the same list) that it would match.
struct WeeklyFiles : testing::Test {
    PointSystem point{"REPLACES Y\n"};

    WeeklyFiles() {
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
    point.tick("In/ND000019.TIC", "Area NODEDIFF\nFile NODEDIFF.A19\nOrigin 2:280/1\n"
                                  "Replaces NODEDIFF.*\nDesc Diff 19\n");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A19 NODELIST.Z12");
    EXPECT_EQ(listing(point.dir, "Files/FidoNews"), "NODEDIFF.A99");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                  entry("NODEDIFF.A19", 19, "Diff 19") + entry("NODELIST.Z12", 7, "Nodelist") +
                  FIDONEWS_BOX + entry("NODEDIFF.A99", 9, "Not a diff") +
                  "\r\nTotal amount of bytes : 35\r\n");
    const std::string removals =
        "\nNODEDIFF.A19 moving to C:\\Files\\Nodediff\\NODEDIFF.A19"
        "\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A05, replaced by NODEDIFF.A19."
        "\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A12, replaced by NODEDIFF.A19."
        "\nAdding description to file ";
    EXPECT_NE(result.output.find(removals), std::string::npos) << result.output;
    EXPECT_NE(point.dir.read("Garvelin.log").find(crlf(removals)), std::string::npos);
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
    point.dir.write("FileEcho.cfg",
                    crlf("NODEDIFF \"Nodelist differences\" C:\\Files\\Nodediff "
                         "C:\\Files\\ALLFILES.LST\n"
                         "NDLOCAL \"Local diffs\" c:\\files\\NODEDIFF\\ C:\\Files\\LOCAL.LST\n"));
    point.dir.write("Files/ALLFILES.LST", head("C:\\Files\\ALLFILES.LST") + NODEDIFF_BOX +
                                              entry("NODEDIFF.A12", 12, "Diff 12") +
                                              "\r\nTotal amount of bytes : 12\r\n");
    const std::string localbox = box("NDLOCAL", "c:\\files\\NODEDIFF\\", "Local diffs");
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
    EXPECT_EQ(point.dir.read("Files/LOCAL.LST"), head("C:\\Files\\LOCAL.LST") + localbox +
                                                     entry("NODEDIFF.B01", 3, "Local diff") +
                                                     "\r\nTotal amount of bytes : 3\r\n");
    EXPECT_NE(result.output.find("\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A12, replaced by "
                                 "NODEDIFF.A19.\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("NODEDIFF.B01"), std::string::npos);
}

} // namespace
