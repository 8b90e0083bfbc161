// Whole runs on hostile input from other systems: file names that point outside the inbound
// directory, symbolic links in it, very long lines, binary garbage, control bytes and terminal
// escape sequences. Nothing escapes, nothing is followed, the run ends normally and every file
// ends up where the rules say. Expected outputs are written out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/pointsystem.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// These texts start with their own line feed, so whole outputs are built by plain joining. The
// pending directory is reported before the inbound one, an order the expected outputs rely on.
const std::string READING = "\nReading Garvelin configuration file.";
const std::string NO_PENDING = "\nNo tick files found in directory : C:\\Pending\\";
const std::string NO_INBOUND = "\nNo tick files found in directory : C:\\In\\";
const std::string ONE_TICK = "\n1 Tick files found in directory : C:\\In\\";

// The texts of moving bad tick files to the bad directory and announcing them.
std::string badmoves(const std::vector<std::string> &ticks) {
    std::string texts;
    for (const std::string &tick : ticks) {
        texts += "\n" + tick + " moving to C:\\Bad\\" + tick;
        // Compares addresses, not texts, so the line about the new directory follows the first
        // element only, even if a name were repeated.
        if (&tick == &ticks.front())
            texts += "\nDirectory C:\\Bad created.";
    }
    return texts + "\nAnnouncing Arrived bad tick files!";
}

// The texts of filing NODEDIFF.A12 with its tick file in a fresh point system.
std::string knownmoves(const std::string &tick) {
    return "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12"
           "\nDirectory C:\\Files created."
           "\nDirectory C:\\Files\\Nodediff created."
           "\nAdding description to file C:\\Files\\ALLFILES.LST" +
           std::string(24, ' ') + "\n" + tick + " moving to C:\\Tick\\" + tick +
           "\nDirectory C:\\Tick created."
           "\nAnnouncing Arrived files.";
}

// No control byte but the line feed reaches the output.
bool plaintext(const std::string &output) {
    // Unsigned, because a plain char can be negative, and 0xE1 would then count as below 0x20. The
    // last range holds the C1 controls, among them 0x9B, which some terminals take like ESC and a
    // bracket. Tabs and carriage returns are refused as well.
    for (unsigned char c : output)
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return false;
    return true;
}

// GTEST_SKIP returns from the function it stands in, so the macro has to be expanded in the test
// body itself; inside a helper the test would go on.
#define REQUIRE_FAKETIME()                                                                         \
    if (!commandavailable("faketime"))                                                             \
    GTEST_SKIP() << "faketime is not installed"

struct OutsideName {
    const char *what;
    std::string file;  // the "File " value of the tick
    std::string decoy; // what it would reach, below the point system's root
};

// gtest finds this overload through the namespace of its argument, so it has to stay in the
// namespace of OutsideName.
void PrintTo(const OutsideName &c, std::ostream *out) {
    *out << c.what;
}

class NamesPointingOutside : public ::testing::TestWithParam<OutsideName> {};

// Such a name is unusable: the tick is bad (not a DOS 8.3 name), the file it points to stays.
TEST_P(NamesPointingOutside, AreBadAndTouchNothing) {
    REQUIRE_FAKETIME();
    const OutsideName &c = GetParam();
    PointSystem point;
    // The area is one that other cases here file into, which leaves the file name as the reason
    // for a bad tick.
    point.tick("In/EVIL.TIC", "Area NODEDIFF\nFile " + c.file + "\nDesc Evil\n");
    point.dir.write(c.decoy, "precious");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output,
              READING + DATE_LINE + NO_PENDING + ONE_TICK + badmoves({"EVIL.TIC"}) + "\n");
    EXPECT_EQ(point.dir.read(c.decoy), "precious");
    EXPECT_EQ(listing(point.dir, "Bad"), "EVIL.TIC");
    // The directories below Files are created when a file is filed, so a missing Files shows that
    // nothing was.
    EXPECT_FALSE(point.dir.exists("Files"));
    EXPECT_NE(
        point.dir.read("Mail/2.msg").find(">Error              : File name is not a DOS 8.3 name."),
        std::string::npos);
}

// The decoys stand where a careless use of the name could lead: for ..\..\Victim.txt in the root,
// for /etc/passwd below In, as if the name were simply appended. VICTIMFILE has ten characters
// where eight are allowed, so that file is refused although it is present under its exact name.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesPointingOutside,
    ::testing::Values(OutsideName{"parent directory", "..\\..\\Victim.txt", "Victim.txt"},
                      OutsideName{"parent with slashes", "../Victim", "Victim"},
                      OutsideName{"absolute host path", "/etc/passwd", "In/etc/passwd"},
                      OutsideName{"drive letter", "C:\\x", "x"},
                      OutsideName{"the parent itself", "..", "In/../Victim"},
                      OutsideName{"wild cards", "*.*", "In/A.ZIP"},
                      OutsideName{"longer than 8.3", "VICTIMFILE.ZIP", "In/VICTIMFILE.ZIP"}));

struct HostileRun {
    const char *what;
    // Called when Outside/SECRET.ZIP already exists, so a case can point links at it.
    std::function<void(const PointSystem &)> setup;
    int exitcode;
    std::string texts; // after the date line; the whole output when there is no date line
    std::vector<std::pair<std::string, std::string>> listings; // directory, its names
};

void PrintTo(const HostileRun &c, std::ostream *out) {
    *out << c.what;
}

class HostileRuns : public ::testing::TestWithParam<HostileRun> {};

TEST_P(HostileRuns, EndNormallyWithFilesWhereTheRulesSay) {
    REQUIRE_FAKETIME();
    const HostileRun &c = GetParam();
    PointSystem point;
    fs::create_directories(point.dir.host("Outside"));
    point.dir.write("Outside/SECRET.ZIP", "secret");
    c.setup(point);
    auto outside = [&point] {
        std::string all;
        for (const auto &entry : fs::directory_iterator(point.dir.host("Outside")))
            all += entry.path().filename().string() + "=" +
                   point.dir.read("Outside/" + entry.path().filename().string()) + ";";
        return all;
    };
    // Taken after the setup, since a case may add to Outside itself, as the one with REAL.TIC
    // does. The snapshot holds contents as well as names, so a file changed in place is noticed
    // too.
    std::string before = outside();
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, c.exitcode);
    // The case with another exit code ends while the configuration is read, before the date line
    // is printed.
    if (c.exitcode == 0)
        EXPECT_EQ(result.output, READING + DATE_LINE + c.texts + "\n");
    else
        EXPECT_EQ(result.output, READING + c.texts + "\n");
    EXPECT_TRUE(plaintext(result.output));
    for (const auto &[directory, names] : c.listings)
        EXPECT_EQ(listing(point.dir, directory), names) << directory;
    // Nothing outside the directories of the run was moved, followed or written.
    EXPECT_EQ(outside(), before);
}

void nodedifffile(const PointSystem &point) {
    point.file("In/NODEDIFF.A12", "0123456789");
}

std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 151 + 7) % 256);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HostileRuns,
    ::testing::Values(
        HostileRun{"tick file that is a link",
                   [](const PointSystem &p) {
                       p.tick("Outside/REAL.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
                       // The target is a proper tick file and the file it describes is there, so
                       // following the link would file NODEDIFF.A12. The run does not even count
                       // the link as a tick file.
                       fs::create_symlink(p.dir.host("Outside/REAL.TIC"),
                                          p.dir.host("In/LINK.TIC"));
                       nodedifffile(p);
                   },
                   0,
                   NO_PENDING + NO_INBOUND,
                   {{"In", "LINK.TIC NODEDIFF.A12"}, {"Outside", "REAL.TIC SECRET.ZIP"}}},
        HostileRun{"described files that are links to a file outside",
                   [](const PointSystem &p) {
                       // The three ticks cover a known area, an unknown one and none at all. Their
                       // moves are expected in the order no area, GAMES, NODEDIFF, not by tick
                       // name, and the links stay in the inbound directory.
                       p.tick("In/KNOWN.TIC", "Area NODEDIFF\nFile S1.ZIP\n");
                       p.tick("In/UNKNOWN.TIC", "Area GAMES\nFile S2.ZIP\n");
                       p.tick("In/NOAREA.TIC", "File S3.ZIP\n");
                       for (const char *name : {"In/S1.ZIP", "In/S2.ZIP", "In/S3.ZIP"})
                           fs::create_symlink(p.dir.host("Outside/SECRET.ZIP"), p.dir.host(name));
                   },
                   0,
                   NO_PENDING + "\n3 Tick files found in directory : C:\\In\\" +
                       badmoves({"NOAREA.TIC", "UNKNOWN.TIC", "KNOWN.TIC"}),
                   {{"In", "S1.ZIP S2.ZIP S3.ZIP"},
                    {"Bad", "KNOWN.TIC NOAREA.TIC UNKNOWN.TIC"},
                    {"Pending", ""},
                    // KNOWN.TIC waits there for a file S1.ZIP that is no link.
                    {".", "Bad FileEcho.cfg Garvelin.cfg Garvelin.late Garvelin.lck Garvelin.log "
                          "Garvelin.msgid In Mail "
                          "Outside Pending"}}},
        HostileRun{"a directory named like a file",
                   [](const PointSystem &p) {
                       p.tick("In/DIR.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
                       // A matching name is not enough: the directory does not pass for the
                       // arrived file, so the tick is bad and the directory stays.
                       fs::create_directories(p.dir.host("In/NODEDIFF.A12"));
                   },
                   0,
                   NO_PENDING + ONE_TICK + badmoves({"DIR.TIC"}),
                   {{"In", "NODEDIFF.A12"}}},
        HostileRun{"very long lines in a tick file",
                   [](const PointSystem &p) {
                       // The long Desc stands before the File line, so NODEDIFF.A12 is filed only
                       // if reading finds the next line again after an overlong one.
                       p.tick("In/LONG.TIC", "Area NODEDIFF\nDesc " + std::string(5000, 'd') +
                                                 "\nFile NODEDIFF.A12\nOrigin " +
                                                 std::string(400, 'o') + "\nPath " +
                                                 std::string(70000, 'p') + "\n");
                       nodedifffile(p);
                   },
                   0,
                   NO_PENDING + ONE_TICK + knownmoves("LONG.TIC"),
                   {{"In", ""}, {"Files/Nodediff", "NODEDIFF.A12"}, {"Tick", "LONG.TIC"}}},
        HostileRun{"very long lines in the configuration and the file-area list",
                   [](const PointSystem &p) {
                       // Wherever a line of semicolons is cut, each piece begins with one and is
                       // passed over as a comment.
                       std::ofstream(p.dir.host("Garvelin.cfg"), std::ios::app)
                           << std::string(3000, ';') << "\r\n";
                       std::string areas = p.dir.read("FileEcho.cfg");
                       // The long lines go in front of the real areas, so NODEDIFF is known only
                       // if reading gets past them.
                       p.dir.write("FileEcho.cfg", std::string(5000, 'z') + "\r\n; " +
                                                       std::string(600, 'q') + "\r\n" + areas);
                       p.tick("In/ND1.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
                       nodedifffile(p);
                   },
                   0,
                   NO_PENDING + ONE_TICK + knownmoves("ND1.TIC"),
                   {{"In", ""}, {"Files/Nodediff", "NODEDIFF.A12"}}},
        HostileRun{"a long configuration line read in pieces ends the run as the rules say",
                   [](const PointSystem &p) {
                       // Unlike the line of semicolons above, this one has a later piece that
                       // begins with x, which is no keyword. The run stops there and leaves both
                       // inbound files where they are.
                       std::ofstream(p.dir.host("Garvelin.cfg"), std::ios::app)
                           << "; " << std::string(300, 'x') << "\r\n";
                       p.tick("In/ND1.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
                       nodedifffile(p);
                   },
                   1,
                   "\nError in configfile, unknown keyword!"
                   "\nError Linenumber 16",
                   {{"In", "ND1.TIC NODEDIFF.A12"}}},
        HostileRun{"binary garbage as a tick file",
                   [](const PointSystem &p) { p.dir.write("In/JUNK.TIC", garbage(70000)); },
                   0,
                   NO_PENDING + ONE_TICK + badmoves({"JUNK.TIC"}),
                   {{"Bad", "JUNK.TIC"}}},
        HostileRun{"control bytes and escape sequences in the description and origin",
                   [](const PointSystem &p) {
                       // The literal is split after \x9b because a hex escape takes in all hex
                       // digits that follow, so 31 would become part of it. The s suffix keeps the
                       // full length; as a plain C string the text would end at the \x00.
                       p.dir.write("In/ESC.TIC", "Area NODEDIFF\r\nFile NODEDIFF.A12\r\n"
                                                 "Origin \x1b]0;pwned\x07\r\n"
                                                 "Desc \x1b[2J\x1b[H\x1b[?1049h\x9b"
                                                 "31m\x00\x01\x08\x7f bell\x07 end\r\n"s);
                       nodedifffile(p);
                   },
                   0,
                   NO_PENDING + ONE_TICK + knownmoves("ESC.TIC"),
                   {{"Files/Nodediff", "NODEDIFF.A12"}}}));

// The description reaches the all-files list byte for byte but for the NUL, which the reader
// drops; it is data there, not a control code for any terminal.
TEST(HostileDescription, EnteredAsItIsButNul) {
    REQUIRE_FAKETIME();
    PointSystem point;
    point.dir.write("In/ESC.TIC", "Area NODEDIFF\r\nFile NODEDIFF.A12\r\n"
                                  "Desc \x1b[2J\x00\x01 end\r\n"s);
    // Ten bytes, which is the 10 in the list entry expected below.
    point.file("In/NODEDIFF.A12", "0123456789");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
    // Between J and the blank the NUL is gone, while \x01 and the ESC sequence are kept.
    EXPECT_NE(point.dir.read("Files/ALLFILES.LST")
                  .find("NODEDIFF.A12      10 Oct- 5-1996 \x1b[2J\x01 end\r\n"),
              std::string::npos);
}

} // namespace
