// Whole runs of the real program on small point systems, with the clock frozen by faketime.
// Expected outputs are written out by hand.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "journal/records.h"
#include "support/crashmail.h"
#include "support/pointsystem.h"
#include "support/process.h"

using namespace std::string_literals;

namespace {

// The texts begin with a line feed instead of ending with one, as the program writes them. They
// can thus be strung together in the order expected, and a full screen output needs one more "\n"
// at its end.
const std::string READING = "\nReading Garvelin configuration file.";
const std::string NO_PENDING = "\nNo tick files found in directory : C:\\Pending\\";
const std::string NO_INBOUND = "\nNo tick files found in directory : C:\\In\\";
const std::string SEPARATOR(78, '-');

// Text longer than width comes back whole: the subtraction is made only when there is room, since
// unsigned sizes would wrap around.
std::string padded(const std::string &text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// The activity texts of a run as the log holds them, after the date line.
std::string logof(const std::string &texts) {
    // The reading text is shown on the screen but is not in the log, and neither is the line feed
    // that ends the screen output.
    return crlf(DATE_LINE + texts);
}

bool faketimeavailable() {
    return commandavailable("faketime");
}

// A real tosser takes the run's packet: both announcements arrive in `area`, none is bad.
void expecttossed(const PointSystem &point, const std::string &area) {
    // Without the tosser the check passes silently, so the packet tests still compare the bytes of
    // the packet on any machine.
    if (!CrashmailSite::installed())
        return;
    // The site has the very address of the point system, as the announcements are addressed from
    // 2:280/1234.5 to itself.
    CrashmailSite site(point.dir.host("crashmail"), "2:280/1234.5", "FILEBOT");
    std::string output = site.toss(point.dir.host("In/GV1.pkt"));
    EXPECT_TRUE(site.messages("bad").empty()) << output;
    std::vector<StoredMessage> tossed = site.messages(area);
    // An assertion, because the lines below index both messages. It leaves only this function, not
    // the test that called it.
    ASSERT_EQ(tossed.size(), 2u) << output;
    EXPECT_EQ(tossed[0].subject, "Arrived files from unknown area.");
    EXPECT_EQ(tossed[1].subject, "Arrived files.");
    for (const StoredMessage &message : tossed) {
        EXPECT_EQ(message.from, "Garvelin v1.00");
        EXPECT_EQ(message.to, "Ann Example");
    }
    EXPECT_NE(tossed[1].text.find("NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist diff\r"),
              std::string::npos);
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on. The semicolon after the
// macro's use ends the statement.
#define REQUIRE_FAKETIME()                                                                         \
    if (!faketimeavailable())                                                                      \
    GTEST_SKIP() << "faketime is not installed"

// A known tick of area NODEDIFF with its file of 10 bytes.
void nodedifftick(const PointSystem &point) {
    // The description and origin come back in the report, the list entry and the journal record of
    // nodediffrecord(), so a change here has to be made in those expected values too.
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                  "Desc Weekly nodelist diff\nPath 2:280/1\n");
    point.file("In/NODEDIFF.A12", "0123456789");
}

// A tick of the area GAMES, which is not listed, with its file of 9 bytes.
void gamestick(const PointSystem &point, const std::string &directory) {
    point.tick(directory + "/GM000001.TIC",
               "Area GAMES\nFile DOOM.ZIP\nOrigin 2:280/3\nDesc Fixes for an old game\n");
    point.file(directory + "/DOOM.ZIP", "doom-fix!");
}

// Tests copy this report and change lines by index: 2 and 6 hold directories, 8 holds the file and
// its description. A line added or removed here shifts those indexes.
const std::vector<std::string> KNOWN_REPORT = {
    "Today Garvelin processed the following files which areas are defined.",
    "",
    "All tick files are moved to the directory : C:\\Tick\\",
    "",
    "> Area        : NODEDIFF",
    "> Description : Nodelist differences",
    "> Directory   : C:\\Files\\Nodediff\\",
    SEPARATOR,
    "NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist diff",
    SEPARATOR,
    "",
    "> Total bytes of announced files : 10",
};

const std::vector<std::string> UNKNOWN_REPORT = {
    "Today Garvelin processed the following files which areas are undefined.",
    "It is a good idea to run Garvelin again after defining these areas.",
    "",
    "All files are moved to the directory : C:\\Pending\\",
    "",
    "> Area : GAMES            " + std::string(25, ' ') + "Description : Bugger knows.",
    SEPARATOR,
    "DOOM.ZIP           9 Oct- 5-1996 Fixes for an old game",
    SEPARATOR,
    "",
    "> Total bytes of announced files : 9",
};

// The order is part of what is checked: the file moves first, then the list gets its entry, and
// the tick file moves last, so a run cut short still has the tick to go by. The "created" texts
// appear only while Files and Tick do not exist. The list's path is filled up to 45 columns.
const std::string KNOWN_MOVES = "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12"
                                "\nDirectory C:\\Files created."
                                "\nDirectory C:\\Files\\Nodediff created."
                                "\nAdding description to file " +
                                padded("C:\\Files\\ALLFILES.LST", 45) +
                                "\nND000001.TIC moving to C:\\Tick\\ND000001.TIC"
                                "\nDirectory C:\\Tick created.";

// The box is drawn in CP437 bytes and each of its rows is 78 columns wide: a corner, 76 strokes
// and a corner. In the area row 23 columns of text, 25 spaces and 30 columns for the directory and
// border give the same 78. A newly created list ends after the total without a line end.
const std::string NODEDIFF_LIST = "; C:\\Files\\ALLFILES.LST created by Garvelin v1.00.\r\n"
                                  "; Kept up to date by Garvelin v1.00.\r\n"
                                  "\xDA" +
                                  std::string(76, '\xC4') + "\xBF\r\n" +
                                  "\xB3 Area NODEDIFF        " + std::string(25, ' ') +
                                  "Directory C:\\Files\\Nodediff\\ \xB3\r\n" +
                                  "\xB3 Desc : " + padded("Nodelist differences", 67) +
                                  " \xB3\r\n" + "\xC0" + std::string(76, '\xC4') + "\xD9\r\n" +
                                  "NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist diff\r\n"
                                  "\r\n"
                                  "Total amount of bytes : 10";

// Built from a count, because a string made from a plain literal would stop at its first zero
// byte.
std::string zeros(std::size_t n) {
    return std::string(n, '\0');
}
// Fills a fixed-width field with zero bytes. The text must not be longer than size, as the
// unsigned difference would wrap around to a huge count.
std::string field(const std::string &text, std::size_t size) {
    return text + zeros(size - text.size());
}

// Little-endian 16-bit words of the address 2:280/1234.5.
const std::string NODE = "\xD2\x04"s, NET = "\x18\x01"s, ZONE = "\x02\x00"s, POINT = "\x05\x00"s;
// The moment at which the clock is frozen. These 19 characters and a zero byte fill the 20 bytes
// of a message's date field; the packet header holds the same moment as numbers.
const std::string DATE_TEXT = "22 Dec 26  10:11:12"s;

// The serial is passed in because it differs between the messages of one run: the first gets
// c1608f40, the next c1608f41.
std::string netmailtext(const std::string &serial, const std::vector<std::string> &lines,
                        bool padlines) {
    // The literal is broken after \x01 on purpose: F is a hexadecimal digit, so "\x01FMPT" in one
    // piece would be read as the escape \x01F followed by MPT.
    std::string text = "\x01"
                       "FMPT 5\r\x01"
                       "TOPT 5\r\x01"
                       "MSGID: 2:280/1234.5 " +
                       serial +
                       "\r\x01"
                       "PID: Garvelin v1.00\r\r";
    // A stored message has its lines filled up to 77 columns, and so an empty line becomes 77
    // spaces; in a packet the lines keep their own length.
    for (const std::string &line : lines)
        text += (padlines ? padded(line, 77) : line) + "\r";
    return text + "--- Garvelin v1.00\r";
}

std::string storedmessage(const std::string &subject, const std::string &serial,
                          const std::vector<std::string> &lines) {
    // The fields of 36, 36 and 72 bytes put the date at offset 144, on which atfrozentime()
    // relies. With the 20 bytes of the date and 26 bytes of numbers the header is 190 bytes long.
    // Sender and receiver have the same address, so node, net, zone and point each stand there
    // twice.
    return field("Garvelin v1.00", 36) + field("Ann Example", 36) + field(subject, 72) + DATE_TEXT +
           zeros(1) + zeros(2) + NODE + NODE + zeros(2) + NET + NET + ZONE + ZONE + POINT + POINT +
           zeros(2) + "\x01\0"s + zeros(2) + netmailtext(serial, lines, true) + zeros(1);
}

// These 58 bytes hold the frozen date as little-endian words: \xEA\x07 is 2026, \x0B is month 11
// counted from 0, so December, and \x16 is day 22; then 10, 11 and 12 for the time. The suffix s
// keeps the zero bytes, at which a plain literal would end.
const std::string PACKET_HEADER =
    NODE + NODE + "\xEA\x07"s + "\x0B\x00"s + "\x16\x00"s + "\x0A\x00"s + "\x0B\x00"s +
    "\x0C\x00"s + zeros(2) + "\x02\x00"s + NET + NET + zeros(2) + zeros(8) + ZONE + ZONE + NET +
    "\x00\x01"s + zeros(2) + "\x01\x00"s + ZONE + ZONE + POINT + POINT + "XPKT";

// Unlike the stored message, names and subject are not fixed fields here but end with a zero byte
// each, and the receiver stands before the sender. One word differs between the two kinds: 1 for
// netmail, 0 for echomail.
std::string packedmessage(bool netmail, const std::string &subject, const std::string &text) {
    return "\x02\x00"s + NODE + NODE + NET + NET + (netmail ? "\x01\x00"s : zeros(2)) + zeros(2) +
           DATE_TEXT + zeros(1) + "Ann Example" + zeros(1) + "Garvelin v1.00" + zeros(1) + subject +
           zeros(1) + text + zeros(1);
}

// Echomail begins with the area's name, without the \x01 of the control lines, and has no FMPT and
// TOPT lines. An origin line with the address follows the closing line.
std::string echomailtext(const std::string &serial, const std::vector<std::string> &lines) {
    std::string text = "AREA:FILEBOT\r\x01"
                       "MSGID: 2:280/1234.5 " +
                       serial +
                       "\r\x01"
                       "PID: Garvelin v1.00\r\r";
    for (const std::string &line : lines)
        text += line + "\r";
    return text + "--- Garvelin v1.00\r * Origin: Example Point (2:280/1234.5)\r";
}

TEST(WholeRun, NoTickFilesAnywhereTwice) {
    REQUIRE_FAKETIME();
    PointSystem point;
    ProgramResult first = point.run();
    EXPECT_EQ(first.exitcode, 0);
    EXPECT_EQ(first.output, READING + DATE_LINE + NO_PENDING + NO_INBOUND + "\n");
    // Kept to show below that a second run adds to the log and does not start it anew.
    std::string onerun = logof(NO_PENDING + NO_INBOUND);
    EXPECT_EQ(point.dir.read("Garvelin.log"), onerun);

    ProgramResult second = point.run();
    EXPECT_EQ(second.exitcode, 0);
    EXPECT_EQ(point.dir.read("Garvelin.log"), onerun + onerun);
    // The lock file stays after a run, while a run with nothing to do leaves no journal and no
    // message. The names are compared as one sorted line, so a stray file makes this fail.
    EXPECT_EQ(listing(point.dir, "."),
              "FileEcho.cfg Garvelin.cfg Garvelin.lck Garvelin.log In Mail Pending");
    EXPECT_EQ(listing(point.dir, "Mail"), "");
}

TEST(WholeRun, KnownFileIsFiledListedAndAnnouncedAsStoredMessage) {
    REQUIRE_FAKETIME();
    PointSystem point;
    nodedifftick(point);
    ProgramResult result = point.run();
    // The pending directory is searched before the inbound one, and the announcement comes after
    // the last move.
    std::string texts = NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" + KNOWN_MOVES +
                        "\nAnnouncing Arrived files.";
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    EXPECT_EQ(point.dir.read("Garvelin.log"), logof(texts));

    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(point.dir.read("Files/Nodediff/NODEDIFF.A12"), "0123456789");
    EXPECT_EQ(listing(point.dir, "Tick"), "ND000001.TIC");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    // The first message in an empty directory gets the number 2, and later ones count up from
    // there.
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
    // The report collected during the run must be gone once it has been announced.
    EXPECT_FALSE(point.dir.exists("KNOWN.$GV"));
}

// A point system configured with Linux paths: every directory is ended with "/", so no path
// on the screen, in the log, the reports, the announcements or the list box has a backslash.
TEST(WholeRun, LinuxPathsAreShownAsLinuxPaths) {
    REQUIRE_FAKETIME();
    PointSystem point;
    const std::string R = point.dir.path();
    // The lines are added to the configuration that PointSystem wrote, so settings not named here
    // stay as they were. Only UNKNOWNAREA is given with a final slash; the texts below show every
    // directory with one.
    point.dir.write("Garvelin.cfg",
                    point.dir.read("Garvelin.cfg") + crlf("INBOUND " + R + "/In\n" +           //
                                                          "UNKNOWNAREA " + R + "/Pending/\n" + //
                                                          "TICKDEST " + R + "/Tick\n" +        //
                                                          "MESSAGEBASE " + R + "/Mail\n" +     //
                                                          "FILEAREADESC " + R + "/FileEcho.cfg\n" +
                                                          "LOGFILE " + R + "/Garvelin.log\n"));
    // The area's directory lacks its final slash too, and the report shows it added.
    point.dir.write("FileEcho.cfg", crlf("NODEDIFF \"Nodelist differences\" " + R +
                                         "/Files/Nodediff " + R + "/Files/ALLFILES.LST\n"));
    nodedifftick(point);
    gamestick(point, "In");
    ProgramResult result = point.run();

    // The file of the unlisted area is moved and announced before the listed one is touched.
    // Pending gets no "created" text because PointSystem has made it already, while Files and Tick
    // are made by the run.
    std::string texts =
        "\nNo tick files found in directory : " + R + "/Pending/" +
        "\n2 Tick files found in directory : " + R + "/In/" + "\nDOOM.ZIP moving to " + R +
        "/Pending/DOOM.ZIP" + "\nGM000001.TIC moving to " + R + "/Pending/GM000001.TIC" +
        "\nAnnouncing Arrived files from unknown area." + "\nNODEDIFF.A12 moving to " + R +
        "/Files/Nodediff/NODEDIFF.A12" + "\nDirectory " + R + "/Files created." + "\nDirectory " +
        R + "/Files/Nodediff created." + "\nAdding description to file " +
        padded(R + "/Files/ALLFILES.LST", 45) + "\nND000001.TIC moving to " + R +
        "/Tick/ND000001.TIC" + "\nDirectory " + R + "/Tick created." +
        "\nAnnouncing Arrived files.";
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    EXPECT_EQ(point.dir.read("Garvelin.log"), logof(texts));

    // Only the lines that name a directory differ from the reports with DOS paths, so the shared
    // ones are copied and those lines replaced.
    std::vector<std::string> unknownreport = UNKNOWN_REPORT;
    unknownreport[3] = "All files are moved to the directory : " + R + "/Pending/";
    std::vector<std::string> knownreport = KNOWN_REPORT;
    knownreport[2] = "All tick files are moved to the directory : " + R + "/Tick/";
    knownreport[6] = "> Directory   : " + R + "/Files/Nodediff/";
    // Each report becomes a message of its own, in the order of the announcements: 2.msg for the
    // unknown area, 3.msg with the next serial for the known one.
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg 3.msg");
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files from unknown area.", "c1608f40", unknownreport));
    EXPECT_EQ(point.dir.read("Mail/3.msg"),
              storedmessage("Arrived files.", "c1608f41", knownreport));

    std::string directory = "Directory " + R + "/Files/Nodediff/ \xB3\r\n";
    // The row is to be 78 columns wide. Its fixed start takes 23, which leaves 55, or 57 with the
    // carriage return and line feed counted in directory. The DOS path would give 32 and so 25
    // spaces, as in NODEDIFF_LIST. A path too long for the row gets no spaces and pushes the
    // border outwards.
    std::string box = "\xB3 Area NODEDIFF        " +
                      std::string(directory.size() < 57 ? 57 - directory.size() : 0, ' ') +
                      directory;
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"),
              "; " + R + "/Files/ALLFILES.LST created by Garvelin v1.00.\r\n" +
                  "; Kept up to date by Garvelin v1.00.\r\n" + "\xDA" + std::string(76, '\xC4') +
                  "\xBF\r\n" + box + "\xB3 Desc : " + padded("Nodelist differences", 67) +
                  " \xB3\r\n" + "\xC0" + std::string(76, '\xC4') + "\xD9\r\n" +
                  "NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist diff\r\n"
                  "\r\n"
                  "Total amount of bytes : 10");
}

TEST(WholeRun, OnePacketHoldsEveryNetmailAnnouncement) {
    REQUIRE_FAKETIME();
    PointSystem point("PKT Y\n");
    nodedifftick(point);
    gamestick(point, "In");
    ProgramResult result = point.run();
    // Both announcements are told on the screen just as for stored messages; writing to a packet
    // adds no text of its own.
    std::string texts = NO_PENDING + "\n2 Tick files found in directory : C:\\In\\" +
                        "\nDOOM.ZIP moving to C:\\Pending\\DOOM.ZIP"
                        "\nGM000001.TIC moving to C:\\Pending\\GM000001.TIC"
                        "\nAnnouncing Arrived files from unknown area." +
                        KNOWN_MOVES + "\nAnnouncing Arrived files.";
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    // The packet is put into the inbound directory, and the message directory stays empty.
    EXPECT_EQ(listing(point.dir, "In"), "GV1.pkt");
    EXPECT_EQ(listing(point.dir, "Mail"), "");
    EXPECT_EQ(listing(point.dir, "Pending"), "DOOM.ZIP GM000001.TIC");
    // One header, the two messages in the order of their announcement, and two zero bytes as end
    // mark. A header between the messages, or a second packet, would make this fail.
    EXPECT_EQ(
        point.dir.read("In/GV1.pkt"),
        PACKET_HEADER +
            packedmessage(true, "Arrived files from unknown area.",
                          netmailtext("c1608f40", UNKNOWN_REPORT, false)) +
            packedmessage(true, "Arrived files.", netmailtext("c1608f41", KNOWN_REPORT, false)) +
            zeros(2));
    // Has a real tosser read the same bytes, which guards against an error made alike in the
    // program and in the expected packet.
    expecttossed(point, "netmail");
}

TEST(WholeRun, EchomailPacket) {
    REQUIRE_FAKETIME();
    // Naming an area with PKTAREA turns the announcements into echomail: the packet header stays
    // the same, but the message word, the control lines and the closing lines change.
    PointSystem point("PKT Y\nPKTAREA FILEBOT\n");
    nodedifftick(point);
    gamestick(point, "In");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(point.dir.read("In/GV1.pkt"),
              PACKET_HEADER +
                  packedmessage(false, "Arrived files from unknown area.",
                                echomailtext("c1608f40", UNKNOWN_REPORT)) +
                  packedmessage(false, "Arrived files.", echomailtext("c1608f41", KNOWN_REPORT)) +
                  zeros(2));
    // In echomail the tosser must sort both messages into the area and not into its netmail.
    expecttossed(point, "echo");
}

TEST(WholeRun, AnnouncementsOffThenAreaListedAndPickedUpFromPending) {
    REQUIRE_FAKETIME();
    // With announcements off the files are still moved, but no "Announcing" text, message or
    // report file may appear.
    PointSystem point("ANNOUNCEFILES N\n");
    gamestick(point, "In");
    ProgramResult first = point.run();
    std::string firsttexts = NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" +
                             "\nDOOM.ZIP moving to C:\\Pending\\DOOM.ZIP"
                             "\nGM000001.TIC moving to C:\\Pending\\GM000001.TIC";
    EXPECT_EQ(first.exitcode, 0);
    EXPECT_EQ(first.output, READING + DATE_LINE + firsttexts + "\n");
    // File and tick stay together, which is what lets a later run take them up again.
    EXPECT_EQ(listing(point.dir, "Pending"), "DOOM.ZIP GM000001.TIC");
    EXPECT_EQ(listing(point.dir, "Mail"), "");
    EXPECT_FALSE(point.dir.exists("UNKNOWN.$GV"));

    // The sysop lists the area; the next run files what waited in the pending directory.
    std::ofstream(point.dir.host("FileEcho.cfg"), std::ios::app)
        << "GAMES \"Games\" C:\\Files\\Games C:\\Files\\GAMES.LST\r\n";
    ProgramResult second = point.run();
    // The program writes "tick files" with a small letter for the pending directory and "Tick
    // files" for the inbound one. The pending files are dealt with completely before the inbound
    // directory is searched, so its text comes last.
    std::string secondtexts = "\n1 tick files found in directory : C:\\Pending\\"
                              "\nDOOM.ZIP moving to C:\\Files\\Games\\DOOM.ZIP"
                              "\nDirectory C:\\Files created."
                              "\nDirectory C:\\Files\\Games created."
                              "\nAdding description to file " +
                              padded("C:\\Files\\GAMES.LST", 45) +
                              "\nGM000001.TIC moving to C:\\Tick\\GM000001.TIC"
                              "\nDirectory C:\\Tick created." +
                              NO_INBOUND;
    EXPECT_EQ(second.exitcode, 0);
    EXPECT_EQ(second.output, READING + DATE_LINE + secondtexts + "\n");
    // The second run's text follows the first one's, each with its own date line.
    EXPECT_EQ(point.dir.read("Garvelin.log"), logof(firsttexts) + logof(secondtexts));
    EXPECT_EQ(listing(point.dir, "Pending"), "");
    EXPECT_EQ(point.dir.read("Files/Games/DOOM.ZIP"), "doom-fix!");
    EXPECT_EQ(listing(point.dir, "Tick"), "GM000001.TIC");
    // Announcements are still off, so being filed from the pending directory brings no message
    // either.
    EXPECT_EQ(listing(point.dir, "Mail"), "");
}

TEST(WholeRun, TicksOnlyInPendingDirectory) {
    REQUIRE_FAKETIME();
    PointSystem point;
    // P1 and P2 name the same file in different letter case, so the second counts as a duplicate.
    // P3 is of a listed area but its file is missing, so it is a bad tick. P1 stays where it is
    // because GAMES is still not listed.
    point.tick("Pending/P1.TIC", "Area GAMES\nFile X.ZIP\n");
    point.tick("Pending/P2.TIC", "Area GAMES\nFile x.zip\n");
    point.tick("Pending/P3.TIC", "Area NODEDIFF\nFile GONE.ZIP\n");
    point.file("Pending/X.ZIP", "x");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE +
                                 "\n3 tick files found in directory : C:\\Pending\\"
                                 "\nP2.TIC moving to C:\\Dupes\\P2.TIC"
                                 "\nDirectory C:\\Dupes created."
                                 "\nP3.TIC moving to C:\\Bad\\P3.TIC"
                                 "\nDirectory C:\\Bad created." +
                                 NO_INBOUND + "\n");
    // P1 and its file are untouched and get no text: a tick waiting in the pending directory is
    // not reported again by each run.
    EXPECT_EQ(listing(point.dir, "Pending"), "P1.TIC X.ZIP");
    EXPECT_EQ(listing(point.dir, "Dupes"), "P2.TIC");
    EXPECT_EQ(listing(point.dir, "Bad"), "P3.TIC");
    // The duplicate and the bad tick were moved without a message, unlike a duplicate found in the
    // inbound directory, which is announced in FatalStopClosesTheOpenPacket.
    EXPECT_EQ(listing(point.dir, "Mail"), "");
    EXPECT_EQ(listing(point.dir, "."),
              "Bad Dupes FileEcho.cfg Garvelin.cfg Garvelin.lck Garvelin.log In Mail Pending");
}

// The texts of a run that files README.TXT, listed in a FILE_ID listing, into the local area.
const std::string FILED_README = "\nREADME.TXT moving to C:\\Files\\Local\\README.TXT"
                                 "\nDirectory C:\\Files created."
                                 "\nDirectory C:\\Files\\Local created."
                                 "\nAdding description to file " +
                                 padded("C:\\Files\\LOCAL.LST", 45) +
                                 "\nGRVL0001.TIC moving to C:\\Tick\\GRVL0001.TIC"
                                 "\nDirectory C:\\Tick created."
                                 "\nAnnouncing Arrived files.";

TEST(WholeRun, FileIdListingWithoutTickFiles) {
    REQUIRE_FAKETIME();
    PointSystem point("FILE_ID Y\n");
    // This is no tick file but the listing itself; the run makes one tick file for the line in it.
    point.tick("In/FILE_ID.LST", "README.TXT   Read me first\n");
    point.file("In/README.TXT", "read me");
    ProgramResult result = point.run();
    // The conversion comes before the search for tick files, so the tick just made is counted and
    // filed in the same run.
    std::string texts = NO_PENDING + "\n1 FILE_ID.* found in directory : C:\\In\\" +
                        "\nConverting FILE_ID's to GRVL????.TIC files"
                        "\n1 Tick files found in directory : C:\\In\\" +
                        FILED_README;
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    // The listing is gone as well, so the next run cannot convert it a second time.
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(point.dir.read("Files/Local/README.TXT"), "read me");
    // The file name is filled up to 12 columns, the length of a full 8.3 name, hence the two
    // spaces after README.TXT. The origin is the system's own address.
    EXPECT_EQ(point.dir.read("Tick/GRVL0001.TIC"),
              "Area FILE_ID\r\nFile README.TXT  \r\nOrigin 2:280/1234.5\r\nDesc Read me first\r\n");
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
}

// A tick file made from a FILE_ID listing whose file has not come yet waits in the inbound
// directory; the next run still takes it for the system's own, so the sender check of
// TICPASSWORD does not turn it away. Another file put under its name is not taken for it.
TEST(WholeRun, OwnTickFileWaitingForItsFileStaysOwn) {
    REQUIRE_FAKETIME();
    // TICPASSWORD demands a password from senders, and the tick file made by the run has no Pw
    // line. HOLDMISSING lets a tick wait for its file instead of being treated as bad at once.
    const std::string settings = "FILE_ID Y\nTICPASSWORD 2:280/1 Secret\nHOLDMISSING 24\n";
    const std::string firstrun = NO_PENDING + "\n1 FILE_ID.* found in directory : C:\\In\\" +
                                 "\nConverting FILE_ID's to GRVL????.TIC files"
                                 "\n1 Tick files found in directory : C:\\In\\"
                                 "\nGRVL0001.TIC waits for its file README.TXT.";
    // Shared by both outcomes: the listing was used up by the first run, so the second finds only
    // the tick file.
    const std::string secondrun = NO_PENDING + "\nNo FILE_ID's found in directory : C:\\In\\" +
                                  "\n1 Tick files found in directory : C:\\In\\";
    const std::string filed = secondrun + FILED_README;
    // The sender check moves the file as well as its tick to the bad directory and announces them.
    const std::string turnedaway = secondrun + "\nREADME.TXT moving to C:\\Bad\\README.TXT"
                                               "\nDirectory C:\\Bad created."
                                               "\nGRVL0001.TIC moving to C:\\Bad\\GRVL0001.TIC"
                                               "\nAnnouncing Arrived bad tick files!";
    // The two rounds differ only in the tick file found by the second run, so a different outcome
    // can come only from how the program knows its own ticks.
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file under its name" : "the tick file as made");
        PointSystem point(settings);
        point.tick("In/FILE_ID.LST", "README.TXT   Read me first\n");
        ProgramResult first = point.run();
        EXPECT_EQ(first.exitcode, 0);
        EXPECT_EQ(first.output, READING + DATE_LINE + firstrun + "\n");
        EXPECT_EQ(listing(point.dir, "In"), "GRVL0001.TIC");
        // The journal outlives this run, although nothing is left half done, because the next run
        // has to know that the waiting tick is its own.
        EXPECT_TRUE(point.dir.exists("Garvelin.jnl"));
        // Name, area, file and origin are the same as in the tick file made by the program; only
        // the description is shorter and the file name is not filled up. The match must therefore
        // rest on more than the name.
        if (replaced)
            point.tick("In/GRVL0001.TIC",
                       "Area FILE_ID\nFile README.TXT\nOrigin 2:280/1234.5\nDesc Read me\n");
        // The missing file arrives between the two runs.
        point.file("In/README.TXT", "read me");
        ProgramResult second = point.run();
        EXPECT_EQ(second.exitcode, 0);
        EXPECT_EQ(second.output, READING + DATE_LINE + (replaced ? turnedaway : filed) + "\n");
        EXPECT_EQ(listing(point.dir, "In"), "");
        EXPECT_EQ(listing(point.dir, "Bad"), replaced ? "GRVL0001.TIC README.TXT" : "");
        // Once the tick is dealt with, either way, nothing has to be remembered and the journal is
        // removed.
        EXPECT_FALSE(point.dir.exists("Garvelin.jnl"));
    }
}

TEST(WholeRun, FatalStopClosesTheOpenPacket) {
    REQUIRE_FAKETIME();
    // The list of areas does not exist, which stops the run with exit code 1, but only when the
    // list is needed. By then the announcement of the duplicate has opened a packet.
    PointSystem point("PKT Y\nFILEAREADESC C:\\Missing.cfg\n");
    // Both name A.ZIP, so the second is a duplicate and is dealt with before areas are looked up.
    // The first needs the list and is still in the inbound directory at the end, together with its
    // file.
    point.tick("In/D1.TIC", "Area X\nFile A.ZIP\n");
    point.tick("In/D2.TIC", "Area X\nFile A.ZIP\n");
    point.file("In/A.ZIP", "a");
    ProgramResult result = point.run();
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(result.output, READING + DATE_LINE + NO_PENDING +
                                 "\n2 Tick files found in directory : C:\\In\\"
                                 "\nD2.TIC moving to C:\\Dupes\\D2.TIC"
                                 "\nDirectory C:\\Dupes created."
                                 "\nAnnouncing Arrived dupe tick files!"
                                 "\nCannot find or open file C:\\Missing.cfg.\n");
    EXPECT_EQ(listing(point.dir, "In"), "A.ZIP D1.TIC GV1.pkt");
    std::string packet = point.dir.read("In/GV1.pkt");
    // A header of 58 bytes and an end mark of 2 make 60, so more than that means that a message is
    // in between. Being an assertion, it also protects the substr calls below.
    ASSERT_GT(packet.size(), 60u);
    EXPECT_EQ(packet.substr(0, 58), PACKET_HEADER);
    EXPECT_EQ(packet.substr(packet.size() - 3), zeros(3)); // the message's zero, the end mark
    // The subject is looked for with its zero byte, so that it is matched as a whole field.
    EXPECT_NE(packet.find("Arrived dupe tick files!"s + zeros(1)), std::string::npos);
}

// The stored message `message` with its date field and MSGID serial set to those of the frozen
// clock, for runs that cannot have it frozen.
std::string atfrozentime(std::string message) {
    // The date follows the sender, receiver and subject fields, at offset 144.
    constexpr std::size_t DATE_AT = 36 + 36 + 72;
    // A message too short for its date is returned as it is, so the comparison in the test fails
    // and shows it, where replace could throw.
    if (message.size() > DATE_AT + DATE_TEXT.size())
        message.replace(DATE_AT, DATE_TEXT.size(), DATE_TEXT);
    // The text looked for is 20 characters long and the serial after it has 8 digits; the check
    // for 28 makes sure that both are there before the digits are replaced.
    std::size_t serial = message.find("MSGID: 2:280/1234.5 ");
    if (serial != std::string::npos && message.size() >= serial + 28)
        message.replace(serial + 20, 8, "c1608f40");
    return message;
}

// Started with standard descriptors closed (as some launchers do) and no log: no file of the run
// takes their place, so no console text lands in the lock file, a report or its announcement.
// Without faketime, whose library would itself take descriptor 1 before the program starts.
TEST(WholeRun, ClosedStandardDescriptors) {
    // All three closed, only the output closed, and only the input open: a file opened by the run
    // would get the lowest free number, which is a different descriptor in the first case than in
    // the other two.
    struct Case {
        bool in, out, err; // open
    } cases[] = {{false, false, false}, {true, false, true}, {true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in ? "" : " 0") + (c.out ? "" : " 1") + (c.err ? "" : " 2") +
                     " closed");
        PointSystem point("LOG N\n");
        nodedifftick(point);
        // Opened for reading and writing, so that the one descriptor can stand for input, output
        // and error alike; -1 leaves a descriptor closed.
        int elsewhere = open("/dev/null", O_RDWR | O_CLOEXEC);
        pid_t run = startprocesswith(
            {GARVELIN_BINARY}, point.dir.path(), {"GARVELIN_DRIVE_C=" + point.dir.path()},
            c.in ? elsewhere : -1, c.out ? elsewhere : -1, c.err ? elsewhere : -1);
        int status = waitprocess(run);
        close(elsewhere);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Compared as a whole: console text written to the lock file through a reused descriptor
        // would stand here too.
        EXPECT_EQ(point.dir.read("Garvelin.lck"), "Ended cleanly.\n");
        EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
        // The run has the real time, so its date and serial are put to the frozen values before
        // the comparison; the rest of the message is compared byte for byte.
        EXPECT_EQ(atfrozentime(point.dir.read("Mail/2.msg")),
                  storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
        EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
        // No Garvelin.log is expected, as LOG N switches it off.
        EXPECT_EQ(
            listing(point.dir, "."),
            "FileEcho.cfg Files Garvelin.cfg Garvelin.lck Garvelin.msgid In Mail Pending Tick");
    }
}

// Standard output a pipe whose reader has gone (`garvelin | head -c 8000` once head has ended):
// every write to it fails, and the run does all its work as it would otherwise.
TEST(WholeRun, ReaderOfStandardOutputGone) {
    // The full path is needed because the program is started directly with an environment of its
    // own and not through PointSystem::run.
    std::string faketime = programpath("faketime");
    if (faketime.empty())
        GTEST_SKIP() << "faketime is not installed";
    PointSystem point;
    nodedifftick(point);
    int pipeends[2];
    ASSERT_EQ(pipe2(pipeends, O_CLOEXEC), 0);
    // Closed before the program starts, so that even its first write meets a pipe without a
    // reader.
    close(pipeends[0]);
    // NO_FAKE_STAT leaves the times of files as they are, so that the dates in the reports stay
    // right. The ASAN option lets a build with the address sanitizer start although faketime's
    // library is loaded ahead of the sanitizer's.
    pid_t run = startprocesswith({faketime, "-f", FROZEN_TIME, GARVELIN_BINARY}, point.dir.path(),
                                 {"GARVELIN_DRIVE_C=" + point.dir.path(), "NO_FAKE_STAT=1",
                                  "PATH=/usr/bin:/bin", "ASAN_OPTIONS=verify_asan_link_order=0"},
                                 -1, pipeends[1], pipeends[1]);
    // The child has its own copy of the write end, so the parent no longer needs this one.
    close(pipeends[1]);
    int status = waitprocess(run);
    // Writing to such a pipe raises SIGPIPE, which ends a process by default; WIFEXITED would then
    // be false. The run must instead end by itself with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The log is the witness here, as nothing can be read from the screen output.
    EXPECT_EQ(point.dir.read("Garvelin.log"),
              logof(NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" + KNOWN_MOVES +
                    "\nAnnouncing Arrived files."));
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
}

// Hidden temporary files of a killed run are removed by the next one, after its date line.
TEST(WholeRun, UnfinishedFilesOfAKilledRunAreRemoved) {
    REQUIRE_FAKETIME();
    PointSystem point;
    point.dir.write("In/.gv4711-815", "half a packet");
    point.dir.write("Files/Nodediff/.gv4711-3", "half a copy");
    // The name begins like a temporary file but has an extension, so it does not fit the pattern
    // and must stay.
    point.dir.write("In/.gv4711-815.txt", "not ours");
    ProgramResult result = point.run();
    // Both texts come before the search for ticks, ordered by path and not by the order in which
    // the files were written.
    std::string texts = "\nRemoved unfinished file C:\\Files\\Nodediff\\.gv4711-3."
                        "\nRemoved unfinished file C:\\In\\.gv4711-815." +
                        NO_PENDING + NO_INBOUND;
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    EXPECT_EQ(point.dir.read("Garvelin.log"), logof(texts));
    EXPECT_EQ(listing(point.dir, "In"), ".gv4711-815.txt");
    // Only the temporary file goes; the directory it was in is left standing, now empty.
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "");
}

// The record of the NODEDIFF tick as the journal holds it once its file has moved.
JournalRecord nodediffrecord() {
    JournalRecord r;
    // The mark lines in the journal tests refer to this number.
    r.id = 1;
    r.kind = RecordKind::known;
    r.announce = true;
    r.tickfilename = "ND000001.TIC";
    r.filename = "NODEDIFF.A12";
    r.areaname = "NODEDIFF";
    // Origin and destination are both kept for the tick and for the file, so the next run can look
    // at either place to see which moves were made.
    r.tickorigin = "C:\\In\\ND000001.TIC";
    r.tickdestination = "C:\\Tick\\ND000001.TIC";
    r.fileorigin = "C:\\In\\NODEDIFF.A12";
    r.filedestination = "C:\\Files\\Nodediff\\NODEDIFF.A12";
    r.area.destination = "C:\\Files\\Nodediff\\";
    r.area.description = "Nodelist differences";
    r.area.allfiles = "C:\\Files\\ALLFILES.LST";
    // Says that the values below were written. They are what the tick file itself tells, plus the
    // size and date of the file, so the entry can still be made when the tick file has gone.
    r.hasvalues = true;
    r.values.size = 10;
    r.values.date = "Oct- 5-1996";
    r.values.origin = "2:280/1";
    r.values.description = "Weekly nodelist diff";
    return r;
}

// What a run that filed, listed and announced the NODEDIFF tick once (tick file kept) leaves.
void expectnodedifffiledonce(const PointSystem &point) {
    // The whole list is compared, so a second entry or a wrong total for the same file would show.
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    EXPECT_EQ(listing(point.dir, "In"), "");
    EXPECT_EQ(listing(point.dir, "Tick"), "ND000001.TIC");
    // Exactly one message: an announcement repeated by the second run would leave a 3.msg.
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
    EXPECT_FALSE(point.dir.exists("Garvelin.jnl"));
}

// A run killed after filing the file, before its list entry: the next run writes the entry,
// moves the tick file and announces the file, whether the values of the entry were written
// to the journal or the kill came as the file moved.
TEST(WholeRun, KilledAfterFilingTheNextRunFinishesTheRecord) {
    REQUIRE_FAKETIME();
    JournalRecord record = nodediffrecord();
    // The first journal has the values line; the second ends after the tick line, as if the kill
    // came before the values were written. Both must lead to the same texts and files.
    for (const std::string &journal : {tickline(record) + valuesline(record), tickline(record)}) {
        PointSystem point;
        point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                      "Desc Weekly nodelist diff\nPath 2:280/1\n");
        // The file is at its destination already while the tick file is still in the inbound
        // directory, so no "NODEDIFF.A12 moving" text is expected below.
        point.file("Files/Nodediff/NODEDIFF.A12", "0123456789");
        point.dir.write("Garvelin.jnl", journal);
        ProgramResult result = point.run();
        // The old record is finished completely, its announcement included, before the run looks
        // for new ticks.
        std::string texts = "\nFinishing the records of an interrupted run (1)."
                            "\nAdding description to file " +
                            padded("C:\\Files\\ALLFILES.LST", 45) +
                            "\nND000001.TIC moving to C:\\Tick\\ND000001.TIC"
                            "\nDirectory C:\\Tick created."
                            "\nAnnouncing Arrived files." +
                            NO_PENDING + NO_INBOUND;
        EXPECT_EQ(result.exitcode, 0);
        EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
        expectnodedifffiledonce(point);
    }
}

// A power cut keeps the record of a tick, synced before its moves, and may keep or lose each of
// the moves after it and the values, which wait for the moves to be synced. The next run files
// the file once, with the tick's values from the record when the tick file has gone, and a
// record whose tick nothing was done for is dropped without a word: the tick is handled anew.
TEST(WholeRun, PowerCutAfterTheRecordTheNextRunFilesTheFileOnce) {
    REQUIRE_FAKETIME();
    const std::string finishing = "\nFinishing the records of an interrupted run (1).";
    const std::string listed =
        "\nAdding description to file " + padded("C:\\Files\\ALLFILES.LST", 45);
    const std::string filemove = "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12";
    const std::string tickmove = "\nND000001.TIC moving to C:\\Tick\\ND000001.TIC";
    const std::string announced = "\nAnnouncing Arrived files.";
    // Each state says where the tick and its file are found after the cut and which texts the next
    // run must then write.
    struct State {
        const char *name;
        const char *tickfile, *file; // where a cut left them
        std::string texts;
    };
    // In the second state the tick has moved but the file has not, so the run makes up for the
    // file's move alone. In the third nothing has moved: the record is dropped, and the texts are
    // those of an ordinary run, with the search of the pending directory first.
    const State states[] = {
        {"both moves kept", "Tick/ND000001.TIC", "Files/Nodediff/NODEDIFF.A12",
         finishing + listed + announced + NO_PENDING + NO_INBOUND},
        {"the file's move lost", "Tick/ND000001.TIC", "In/NODEDIFF.A12",
         finishing + filemove + listed + announced + NO_PENDING + NO_INBOUND},
        {"both moves lost", "In/ND000001.TIC", "In/NODEDIFF.A12",
         NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" + filemove + listed +
             tickmove + announced},
    };
    JournalRecord record = nodediffrecord();
    // The values are written only after the moves are synced, so a cut at this point leaves none
    // in the journal.
    record.hasvalues = false;
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        PointSystem point;
        // Both directories are made beforehand, as they would be after the cut run, so no
        // "Directory ... created" text is expected in any state.
        std::filesystem::create_directories(point.dir.host("Files/Nodediff"));
        std::filesystem::create_directories(point.dir.host("Tick"));
        point.tick(state.tickfile, "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                   "Desc Weekly nodelist diff\nPath 2:280/1\n");
        point.file(state.file, "0123456789");
        point.dir.write("Garvelin.jnl", tickline(record));
        ProgramResult result = point.run();
        EXPECT_EQ(result.exitcode, 0);
        EXPECT_EQ(result.output, READING + DATE_LINE + state.texts + "\n");
        expectnodedifffiledonce(point);
        // The file is filed under its own name and just once, with no copy or temporary file
        // beside it.
        EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A12");
    }
}

// A run keeps only the number of a record that waits for nothing but its list entry; when the list
// cannot be written, the journal it leaves holds the whole record again, and the next run writes
// the entry without announcing the file a second time.
TEST(WholeRun, ListThatCannotBeWrittenLeavesItsWholeRecordForTheNextRun) {
    REQUIRE_FAKETIME();
    PointSystem point;
    nodedifftick(point);
    // A directory in the list's place cannot be opened for writing by anyone, while taking away
    // write permission would not stop a test run as root.
    std::filesystem::create_directories(point.dir.host("Files/ALLFILES.LST"));
    ProgramResult first = point.run();
    // A list that cannot be written does not make the run fail: the file is filed and announced,
    // and the entry is left to the next run.
    EXPECT_EQ(first.exitcode, 0);
    JournalText left =
        readjournal(point.dir.read("Garvelin.jnl"), [](const std::string &) { return false; });
    // Must hold before begin() is used below, since an empty collection has no first record.
    ASSERT_EQ(left.records.size(), 1u);
    JournalRecord expected = nodediffrecord();
    // The tick file has moved and the file is announced, so the list entry is the only step left.
    // Comparing the whole record shows that paths, area and values were written out again and not
    // just the number.
    expected.ticked = expected.announced = true;
    EXPECT_EQ(left.records.begin()->second, expected);

    // remove takes away a directory only when it is empty, so this works because the first run put
    // nothing into it.
    std::filesystem::remove(point.dir.host("Files/ALLFILES.LST"));
    ProgramResult second = point.run();
    // Neither a move nor an announcement is expected, only the missing entry.
    EXPECT_EQ(second.output,
              READING + DATE_LINE + "\nFinishing the records of an interrupted run (1)." +
                  "\nAdding description to file " + padded("C:\\Files\\ALLFILES.LST", 45) +
                  NO_PENDING + NO_INBOUND + "\n");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    // Still the one message of the first run.
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg");
    EXPECT_FALSE(point.dir.exists("Garvelin.jnl"));
}

// A file that cannot be moved (a plain file stands where its area's directory should be made)
// leaves its tick where it is, neither reported nor listed; the next run files it.
TEST(WholeRun, FileThatCannotBeMovedLeavesItsTickForTheNextRun) {
    REQUIRE_FAKETIME();
    PointSystem point;
    nodedifftick(point);
    // With a plain file of this name, neither C:\Files nor the directory below it can be made.
    point.dir.write("Files", "in the way");
    ProgramResult first = point.run();
    // Each directory that could not be made is told, from the outside inwards, and then the rename
    // fails. No text about the list, the tick file's move or an announcement may follow.
    std::string texts = NO_PENDING + "\n1 Tick files found in directory : C:\\In\\" +
                        "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12"
                        "\nUnable to create directory C:\\Files."
                        "\nUnable to create directory C:\\Files\\Nodediff."
                        "\nError renaming file!"
                        "\nTick file ND000001.TIC is left for the next run.";
    // The run counts as successful although one file could not be filed.
    EXPECT_EQ(first.exitcode, 0);
    EXPECT_EQ(first.output, READING + DATE_LINE + texts + "\n");
    EXPECT_EQ(listing(point.dir, "In"), "ND000001.TIC NODEDIFF.A12");
    EXPECT_EQ(listing(point.dir, "Mail"), "");
    // Nothing was done for the tick, so there is nothing to finish and no record is kept. The tick
    // file itself is enough for the next run.
    EXPECT_FALSE(point.dir.exists("Garvelin.jnl"));

    // With the obstacle gone the second run behaves like a first one, which is why KNOWN_MOVES
    // with its "created" texts fits unchanged.
    std::filesystem::remove(point.dir.host("Files"));
    ProgramResult second = point.run();
    EXPECT_EQ(second.output, READING + DATE_LINE + NO_PENDING +
                                 "\n1 Tick files found in directory : C:\\In\\" + KNOWN_MOVES +
                                 "\nAnnouncing Arrived files.\n");
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
}

// A journal edited by hand and cut short: the readable record is finished, the other lines
// are told by number, and the journal is kept as it was under another name.
TEST(WholeRun, GarbledJournalIsReadAsFarAsItCanAndSetAside) {
    REQUIRE_FAKETIME();
    PointSystem point;
    point.file("Files/Nodediff/NODEDIFF.A12", "0123456789");
    // This tick file has neither origin nor description, so the description in the expected report
    // can only come from the values in the journal.
    point.tick("Tick/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\n");
    // The entry is in the list already and the S line says so; a run that overlooked the mark
    // would add it a second time.
    point.dir.write("Files/ALLFILES.LST", NODEDIFF_LIST);
    JournalRecord record = nodediffrecord();
    // The last line lacks its final three characters, as if writing had been broken off.
    std::string cut = markline('M', 1);
    std::string journal = tickline(record) + valuesline(record) + markline('S', 1) +
                          markline('T', 1) + "the sysop was here\n" + cut.substr(0, cut.size() - 3);
    point.dir.write("Garvelin.jnl", journal);
    ProgramResult result = point.run();
    std::string texts = "\nJournal Garvelin.jnl line 5 cannot be read, it is left out."
                        "\nJournal Garvelin.jnl line 6 cannot be read, it is left out."
                        "\nJournal Garvelin.jnl set aside as Garvelin.jnl.1."
                        "\nFinishing the records of an interrupted run (1)."
                        "\nAnnouncing Arrived files." +
                        NO_PENDING + NO_INBOUND;
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    // The copy set aside holds every byte of the old journal, the unreadable lines included.
    EXPECT_EQ(point.dir.read("Garvelin.jnl.1"), journal);
    EXPECT_FALSE(point.dir.exists("Garvelin.jnl"));
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), NODEDIFF_LIST);
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived files.", "c1608f40", KNOWN_REPORT));
}

// Every check of arriving ticks on: a tick whose file checks out replaces last week's file, one
// with a damaged file and one from an unknown sender go to the bad-tick directory with their
// files, and one whose file has not arrived waits for it.
TEST(WholeRun, ArrivingTicksAreCheckedBeforeTheirFilesAreFiled) {
    REQUIRE_FAKETIME();
    PointSystem point("CHECKCRC Y\nTICPASSWORD 2:280/1 Secret\nHOLDMISSING 2\nREPLACES Y\n"
                      "LDESC Y\n");
    // The tick that passes every check: its Pw differs from the setting only in letter case, Crc
    // is the CRC-32 of the ten digits and Size is their count. It has two Ldesc lines, which take
    // the place of Desc in the list and the report.
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                  "From 2:280/1\nPw secret\nCrc A684C7C6\nSize 10\n"
                                  "Replaces NODEDIFF.A11\nDesc Diff\nLdesc Weekly nodelist\n"
                                  "Ldesc diff\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    // Sender and password are right, so only the CRC can turn this tick away.
    point.tick("In/BD000002.TIC", "Area NODEDIFF\nFile BROKEN.ZIP\nOrigin 2:280/1\n"
                                  "From 2:280/1\nPw Secret\nCrc 00000000\nDesc Broken\n");
    point.file("In/BROKEN.ZIP", "brokn");
    // No TICPASSWORD line names 2:280/66, so this tick fails as one from an unknown sender.
    point.tick("In/EV000003.TIC", "Area FIDONEWS\nFile EVIL.ZIP\nOrigin 2:280/66\n"
                                  "From 2:280/66\nPw Secret\nDesc Evil\n");
    point.file("In/EVIL.ZIP", "evil");
    // Dated an hour before the run.
    point.tick("In/WT000004.TIC", "Area FIDONEWS\nFile LATER.ZIP\nFrom 2:280/1\nPw Secret\n");
    point.file("In/WT000004.TIC", point.dir.read("In/WT000004.TIC"));
    std::tm hourago{};
    // 22 December 2026, 09:11:12, one hour before the frozen clock. The tick's age is thus less
    // than its HOLDMISSING limit of 2, and it may go on waiting.
    hourago.tm_year = 126;
    hourago.tm_mon = 11;
    hourago.tm_mday = 22;
    hourago.tm_hour = 9;
    hourago.tm_min = 11;
    hourago.tm_sec = 12;
    hourago.tm_isdst = -1;
    struct timespec times[2] = {{std::mktime(&hourago), 0}, {std::mktime(&hourago), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, point.dir.host("In/WT000004.TIC").c_str(), times, 0), 0);
    // Last week's file of the area, listed.
    point.file("Files/Nodediff/NODEDIFF.A11", "01234567");
    // Has to match the end of NODEDIFF_LIST, as its length decides where that list is cut below;
    // only the heading box is kept.
    std::string entry = "NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist diff\r\n\r\n"
                        "Total amount of bytes : 10";
    // The list as a run of the week before would have left it: one entry of 8 bytes and a total of
    // 8.
    std::string lastweek = NODEDIFF_LIST.substr(0, NODEDIFF_LIST.size() - entry.size()) +
                           "NODEDIFF.A11       8 Oct- 5-1996 Last week's diff\r\n\r\n"
                           "Total amount of bytes : 8";
    point.dir.write("Files/ALLFILES.LST", lastweek);

    ProgramResult result = point.run();
    // The ticks are handled by area, FIDONEWS before NODEDIFF, and not in the order in which they
    // were written. The old file is removed only after the new one has been moved into place, so a
    // failed move would not cost both.
    std::string texts = NO_PENDING + "\n4 Tick files found in directory : C:\\In\\" +
                        "\nEVIL.ZIP moving to C:\\Bad\\EVIL.ZIP"
                        "\nDirectory C:\\Bad created."
                        "\nEV000003.TIC moving to C:\\Bad\\EV000003.TIC"
                        "\nWT000004.TIC waits for its file LATER.ZIP."
                        "\nBROKEN.ZIP moving to C:\\Bad\\BROKEN.ZIP"
                        "\nBD000002.TIC moving to C:\\Bad\\BD000002.TIC"
                        "\nAnnouncing Arrived bad tick files!"
                        "\nNODEDIFF.A12 moving to C:\\Files\\Nodediff\\NODEDIFF.A12"
                        "\nRemoving C:\\Files\\Nodediff\\NODEDIFF.A11, replaced by NODEDIFF.A12."
                        "\nAdding description to file " +
                        padded("C:\\Files\\ALLFILES.LST", 45) +
                        "\nND000001.TIC moving to C:\\Tick\\ND000001.TIC"
                        "\nDirectory C:\\Tick created."
                        "\nAnnouncing Arrived files.";
    EXPECT_EQ(result.exitcode, 0);
    EXPECT_EQ(result.output, READING + DATE_LINE + texts + "\n");
    EXPECT_EQ(point.dir.read("Garvelin.log"), logof(texts));

    // The waiting tick is the only thing left in the inbound directory.
    EXPECT_EQ(listing(point.dir, "In"), "WT000004.TIC");
    EXPECT_EQ(listing(point.dir, "Bad"), "BD000002.TIC BROKEN.ZIP EV000003.TIC EVIL.ZIP");
    EXPECT_EQ(listing(point.dir, "Files/Nodediff"), "NODEDIFF.A12");
    // With LDESC Y each Ldesc line begins a line of the entry.
    std::string list = NODEDIFF_LIST;
    // The second line begins at column 34, below the first: name, size and date with their spaces
    // take 33 columns. The entry of NODEDIFF.A11 is gone from the list, and its 8 bytes are gone
    // from the total.
    const std::string oneline = "Weekly nodelist diff";
    list.replace(list.find(oneline), oneline.size(),
                 "Weekly nodelist\r\n" + std::string(33, ' ') + "diff");
    // This list existed before the run and, once rewritten, ends with a line end after the total,
    // which a newly created one does not have.
    EXPECT_EQ(point.dir.read("Files/ALLFILES.LST"), list + "\r\n");
    EXPECT_EQ(listing(point.dir, "Mail"), "2.msg 3.msg");
    // One block for each bad tick in the order of handling, with the reason first. The sizes 4 and
    // 5 are those of "evil" and "brokn". The tick that waits is no error and is not mentioned.
    const std::vector<std::string> bad = {
        "Today Garvelin processed the following Bad files.",
        "A -1 means that the information couldn't be retrieved.",
        "",
        ">All File(s) are moved to the directory : C:\\Bad\\",
        SEPARATOR,
        ">Error              : Tick file from an unknown sender.",
        "Tick file           : EV000003.TIC",
        "Area                : FIDONEWS",
        "File origin         : 2:280/66",
        "EVIL.ZIP           4 Oct- 5-1996 Evil",
        SEPARATOR,
        ">Error              : Wrong CRC in tick file.",
        "Tick file           : BD000002.TIC",
        "Area                : NODEDIFF",
        "File origin         : 2:280/1",
        "BROKEN.ZIP         5 Oct- 5-1996 Broken",
        SEPARATOR,
    };
    EXPECT_EQ(point.dir.read("Mail/2.msg"),
              storedmessage("Arrived bad tick files!", "c1608f40", bad));
    std::vector<std::string> known = KNOWN_REPORT;
    known[8] = "NODEDIFF.A12      10 Oct- 5-1996 Weekly nodelist";
    known.insert(known.begin() + 9, std::string(33, ' ') + "diff");
    known.insert(known.begin() + 10, std::string(33, ' ') + "Replaces NODEDIFF.A11");
    EXPECT_EQ(point.dir.read("Mail/3.msg"), storedmessage("Arrived files.", "c1608f41", known));
    // The password is a secret.
    for (const char *file : {"Garvelin.log", "Mail/2.msg", "Mail/3.msg"})
        EXPECT_EQ(point.dir.read(file).find("ecret"), std::string::npos) << file;
    // The first letter is left out of the search so that both spellings used above, with a capital
    // and a small letter, would be found.
    EXPECT_EQ(result.output.find("ecret"), std::string::npos);
}

} // namespace
