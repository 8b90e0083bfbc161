// DIZ: a tick without a description takes the FILE_ID.DIZ of its archive; whole runs of the
// program, expected list bytes written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "support/archives.h"
#include "support/pointsystem.h"

namespace {

const std::string BLANKS33(33, ' ');

// A size right-aligned in the 8 columns of an entry's head.
std::string padleft(std::size_t size) {
    std::string digits = std::to_string(size);
    return std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
}

// The list of area NODEDIFF with one entry (its lines with CR LF).
std::string nodedifflist(const std::string &entry, std::size_t size) {
    return "; C:\\Files\\ALLFILES.LST created by Garvelin v1.00.\r\n"
           "; Kept up to date by Garvelin v1.00.\r\n"
           "\xDA" +
           std::string(76, '\xC4') + "\xBF\r\n" + "\xB3 Area NODEDIFF        " +
           std::string(25, ' ') + "Directory C:\\Files\\Nodediff\\ \xB3\r\n" +
           "\xB3 Desc : Nodelist differences" + std::string(47, ' ') + " \xB3\r\n" + "\xC0" +
           std::string(76, '\xC4') + "\xD9\r\n" + entry +
           "\r\nTotal amount of bytes : " + std::to_string(size);
}

// A DIZ as sysops write them: DOS line ends, an indented list, an empty line, trailing blanks
// and empty lines, and a Ctrl-Z after its end.
const std::string DIZ = "NL Tools 1.0  \r\n"
                        "\r\n"
                        "  - nlupd\r\n"
                        "  - nlcomp\r\n"
                        "\r\n"
                        "\x1a"
                        "not text";
const std::string DIZ_LINES = "NL Tools 1.0\r\n" + BLANKS33 + "\r\n" + BLANKS33 + "  - nlupd\r\n" +
                              BLANKS33 + "  - nlcomp\r\n";

struct DizCase {
    const char *name;
    const char *setting;   // the DIZ line of Garvelin.cfg
    std::string archive;   // the arrived file's bytes
    std::string desc;      // the tick's Desc lines
    std::string described; // the entry's description lines, after its head
};

void PrintTo(const DizCase &c, std::ostream *out) {
    *out << c.name;
}

class Diz : public testing::TestWithParam<DizCase> {};

TEST_P(Diz, DescriptionOfTheListEntry) {
    const DizCase &c = GetParam();
    PointSystem point(c.setting);
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.ZIP\nOrigin 2:280/1\n" + c.desc);
    point.file("In/NODEDIFF.ZIP", c.archive);
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    std::string head = "NODEDIFF.ZIP" + padleft(c.archive.size()) + " Oct- 5-1996 ";
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              nodedifflist(head + c.described, c.archive.size()));
    // The announcement shows the same entry, its lines filled up with blanks.
    std::string message = point.dir.read("Mail/2.msg");
    std::string entry = head + c.described;
    for (std::size_t at = 0, end; (end = entry.find("\r\n", at)) != std::string::npos; at = end + 2)
        EXPECT_NE(message.find("\r" + entry.substr(at, end - at) + " "), std::string::npos)
            << entry.substr(at, end - at);
}

std::string zip(const std::string &name, const std::string &diz) {
    return archiveof(ArchiveFormat::zip, {{"NLUPD.EXE", "MZ program"}, {name, diz}});
}

INSTANTIATE_TEST_SUITE_P(
    Archives, Diz,
    testing::Values(
        DizCase{"ZipGivesItsDiz", "DIZ Y\n", zip("FILE_ID.DIZ", DIZ), "", DIZ_LINES},
        DizCase{"SevenZipWithLowerCaseName", "DIZ Y\n",
                archiveof(ArchiveFormat::sevenzip, {{"file_id.diz", DIZ}}), "", DIZ_LINES},
        DizCase{"TheTicksDescWins", "DIZ Y\n", zip("FILE_ID.DIZ", DIZ), "Desc Weekly tools\n",
                "Weekly tools\r\n"},
        DizCase{"SettingOff", "", zip("FILE_ID.DIZ", DIZ), "", "No Description available.\r\n"},
        DizCase{"DizInASubdirectory", "DIZ Y\n", zip("DOC/FILE_ID.DIZ", DIZ), "",
                "No Description available.\r\n"},
        DizCase{"DizWithoutText", "DIZ Y\n", zip("FILE_ID.DIZ", "  \r\n\r\n"), "",
                "No Description available.\r\n"},
        DizCase{"NoArchive", "DIZ Y\n", "PK\x03\x04 cut short", "",
                "No Description available.\r\n"}),
    [](const testing::TestParamInfo<DizCase> &info) { return std::string(info.param.name); });

// A file of an area that is not listed waits in the pending directory; its entry in the report
// of unknown areas already shows the archive's description.
TEST(DizOfUnknownArea, ShownInTheReportOfUnknownAreas) {
    PointSystem point("DIZ Y\n");
    point.tick("In/GM000001.TIC", "Area GAMES\nFile DOOM.ZIP\nOrigin 2:280/3\n");
    std::string archive = zip("FILE_ID.DIZ", "Doom fix\r\n new levels\r\n");
    point.file("In/DOOM.ZIP", archive);
    EXPECT_EQ(point.run().exitcode, 0);
    std::string message = point.dir.read("Mail/2.msg");
    std::string head = "DOOM.ZIP    " + padleft(archive.size()) + " Oct- 5-1996 ";
    EXPECT_NE(message.find("\r" + head + "Doom fix" + std::string(36, ' ') + "\r" + BLANKS33 +
                           " new levels" + std::string(33, ' ') + "\r"),
              std::string::npos)
        << message;
}

} // namespace
