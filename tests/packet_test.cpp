// The packet writer and the announcement dispatch: the 58-byte header, packed netmail and
// echomail messages, the end mark and the "GV" name given at the end of the run.
#include "announce/announce.h"
#include "announce/packet.h"
#include "driver/cleanup.h"
#include "platform/runended.h"
#include "support/announcefixture.h"

#include <filesystem>

namespace {

// Header of a packet from and to 2:300/45.6 created on 5 March 1994 at 09:07:03.
const std::string HEADER = bytes("\x2d\0\x2d\0"     //  0 origNode, destNode
                                 "\xca\x07"         //  4 year 1994
                                 "\x02\0"           //  6 month - 1
                                 "\x05\0"           //  8 day
                                 "\x09\0"           // 10 hour
                                 "\x07\0"           // 12 minute
                                 "\x03\0"           // 14 second
                                 "\0\0"             // 16 baud
                                 "\x02\0"           // 18 packetType
                                 "\x2c\x01\x2c\x01" // 20 origNet, destNet
                                 "\0"               // 24 productCode low
                                 "\0"               // 25 revision major
                                 "\0\0\0\0\0\0\0\0" // 26 password
                                 "\x02\0\x02\0"     // 34 qmOrigZone, qmDestZone
                                 "\x2c\x01"         // 38 auxNet
                                 "\0\x01"           // 40 capWordValidate
                                 "\0"               // 42 productCode high
                                 "\0"               // 43 revision minor
                                 "\x01\0"           // 44 capWord
                                 "\x02\0\x02\0"     // 46 origZone, destZone
                                 "\x06\0\x06\0"     // 50 origPoint, destPoint
                                 "XPKT");           // 54 productData

// The fixed part of a packed message up to its cost, with the attribute given.
std::string start(const std::string &attribute) {
    // These parts make 14 bytes, so in the first message of a packet the date text starts at 58 +
    // 14. The attribute is the only part that differs between netmail and echomail.
    return bytes("\x02\0"              // messageType
                 "\x2d\0\x2d\0"        // origNode, destNode
                 "\x2c\x01\x2c\x01") + // origNet, destNet
           attribute +
           bytes("\0\0"); // cost
}

// Unlike in a stored message, the names are not padded to a fixed width: each ends with its own
// zero byte. The order differs too, with the date first and the addressee before the sender.
const std::string NAMES = bytes("05 Mar 94  09:07:03\0"
                                "Sysop Name\0"
                                "Garvelin v1.00\0"
                                "Arrived files.\0");
// The second \r is the empty line that parts the kludges from the body.
const std::string PID = "\x01PID: Garvelin v1.00\r\r";
// Two zero bytes stand where the type word of another message, 02 00, would begin; this is how a
// reader knows that the packet ends.
const std::string END = bytes("\0\0");

// Covers announcements that go into a packet. They gather in one open file until closepacket gives
// it its "GV" name, so a test has to close the packet before it reads Inbound/GV1.pkt.
class PacketTest : public AnnounceTest {
  protected:
    PacketTest() { run.settings.set(PKT, "Y"); }

    // Goes through makemessage, which picks the form from the settings, and leaves the packet open
    // so that further announcements can join it.
    void announce(const std::string &report, const std::string &subject = "Arrived files.") {
        dir.write("KNOWN.$GV", report);
        makemessage(run.announcer, "KNOWN.$GV", subject);
    }
    // A whole expected netmail message, attribute Private, with the point kludges before the
    // MSGID. The body is given as it stands in the packet, each line with its \r.
    std::string netmail(const std::string &serial, const std::string &body) const {
        return start(bytes("\x01\0")) + NAMES + "\x01" + "FMPT 6\r\x01TOPT 6\r" +
               "\x01MSGID: 2:300/45.6 " + serial + "\r" + PID + body +
               bytes("--- Garvelin v1.00\r\0");
    }
    // An echomail message has attribute 0 and starts its text with the AREA line, which has no
    // \x01 before it. It carries no point kludges, and an origin line with the address follows the
    // tear line. The names come as a parameter because date and subject can change between
    // messages; inside this function they hide the names() used elsewhere for directory listings.
    std::string echomail(const std::string &area, const std::string &serial,
                         const std::string &names, const std::string &body) const {
        return start(bytes("\0\0")) + names + "AREA:" + area + "\r" + "\x01MSGID: 2:300/45.6 " +
               serial + "\r" + PID + body + "--- Garvelin v1.00\r" +
               bytes(" * Origin: My origin (2:300/45.6)\r\0");
    }
};

TEST_F(PacketTest, NetmailPacketWithEndMarkAndGvName) {
    // 100 characters split into pieces of 79 and 21, as in a stored message.
    std::string hundred(100, 'h');
    announce("short\r\n" + hundred + "\r\n\r\nlast");
    EXPECT_FALSE(dir.exists("Inbound/GV1.pkt")); // no name before the end of the run
    ASSERT_EQ(names("Inbound").size(), 1u);
    // Until it is closed the packet has a hidden name, one that starts with a dot, so a program
    // looking for finished packets by name does not find half of one.
    EXPECT_EQ(names("Inbound")[0][0], '.');
    // The report goes as soon as its message is in the packet, not when the packet is closed.
    EXPECT_FALSE(dir.exists("KNOWN.$GV"));
    closepacket(run.announcer);

    ASSERT_EQ(HEADER.size(), 58u);
    // Lines are not padded here: a short line is followed directly by its \r, and an empty line is
    // the \r alone.
    std::string body =
        "short\r" + std::string(79, 'h') + "\r" + std::string(21, 'h') + "\r" + "\r" + "last\r";
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), HEADER + netmail("30508037", body) + END);
    EXPECT_EQ(names("Inbound"), std::vector<std::string>{"GV1.pkt"});
    EXPECT_TRUE(names("NetMail").empty());
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files.");
}

TEST_F(PacketTest, NetmailInAnyCase) {
    // Any spelling of the area name selects netmail. Both messages land in one packet, and the
    // second gets the next serial because the clock stands still.
    for (const char *area : {"netmail", "NetMail"}) {
        run.settings.set(PKTAREA, area);
        announce("");
    }
    closepacket(run.announcer);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"),
              HEADER + netmail("30508037", "") + netmail("30508038", "") + END);
}

TEST_F(PacketTest, EchomailPacketOfSeveralReports) {
    // The area name goes into the AREA line as it is spelled in the setting.
    run.settings.set(PKTAREA, "My_Echo");
    announce("one\r\n");
    // One second later the clock itself gives 30508038, as 09:07:04 is 32824 = 0x8038.
    clock.time = DateTime{1994, 3, 5, 9, 7, 4};
    announce("two\r\n", "Arrived dupe tick files!");
    closepacket(run.announcer);

    std::string second = bytes("05 Mar 94  09:07:04\0"
                               "Sysop Name\0"
                               "Garvelin v1.00\0"
                               "Arrived dupe tick files!\0");
    // The header keeps the time of the first announcement.
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"),
              HEADER + echomail("My_Echo", "30508037", NAMES, "one\r") +
                  echomail("My_Echo", "30508038", second, "two\r") + END);
}

TEST_F(PacketTest, EmptyAreaNameIsAnEchomailArea) {
    // Only the netmail name selects netmail. An empty setting is not taken as a default but gives
    // an AREA line with nothing after the colon.
    run.settings.set(PKTAREA, "");
    announce("");
    closepacket(run.announcer);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), HEADER + echomail("", "30508037", NAMES, "") + END);
}

TEST_F(PacketTest, FourAnnouncementsOfOneSecondHaveFourSerials) {
    run.settings.set(PKTAREA, "ECHO");
    // The clock does not move, so each serial is the one before plus 1. It counts in hex with
    // small letters: 3a follows 39.
    for (int i = 0; i < 4; ++i)
        announce("");
    closepacket(run.announcer);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), HEADER + echomail("ECHO", "30508037", NAMES, "") +
                                               echomail("ECHO", "30508038", NAMES, "") +
                                               echomail("ECHO", "30508039", NAMES, "") +
                                               echomail("ECHO", "3050803a", NAMES, "") + END);
}

TEST_F(PacketTest, JanuaryIsMonthWordZeroWhileTheDateTextSaysJan) {
    clock.time = DateTime{2005, 1, 7, 6, 5, 4};
    announce("");
    closepacket(run.announcer);
    std::string pkt = dir.read("Inbound/GV1.pkt");
    // Six words from offset 4: 2005 is 0x07d5 and so d5 07, then month 0, day 7, hour 6, minute 5,
    // second 4. The packet header counts months from 0, so January is two zero bytes.
    EXPECT_EQ(pkt.substr(4, 12), bytes("\xd5\x07\0\0\x07\0\x06\0\x05\0\x04\0"));
    // 58 bytes of packet header and 14 of the message's fixed part come before the date text.
    EXPECT_EQ(pkt.substr(58 + 14, 20), bytes("07 Jan 05  06:05:04\0"));
}

TEST_F(PacketTest, NodeWithoutPoint) {
    run.settings.point = 0;
    announce("");
    closepacket(run.announcer);
    std::string pkt = dir.read("Inbound/GV1.pkt");
    // Offset 50 holds the origin and destination points; the point kludges below are still
    // written, with 0.
    EXPECT_EQ(pkt.substr(50, 4), bytes("\0\0\0\0"));
    EXPECT_NE(pkt.find("\x01"
                       "FMPT 0\r\x01TOPT 0\r"),
              std::string::npos);
}

TEST_F(PacketTest, NamesAndSubjectAreCutPercentStays) {
    // 76 characters are cut to 35, which ends inside the last "%d" and leaves a lone percent sign.
    // The subject of 82 is cut to 71: 60 + 2 + 9.
    run.settings.set(SYSOP, std::string(30, 'S') + "%s%n%d" + std::string(40, 'S'));
    announce("", std::string(60, 'T') + "%s" + std::string(20, 'T'));
    closepacket(run.announcer);
    std::string pkt = dir.read("Inbound/GV1.pkt");
    std::string names = "05 Mar 94  09:07:03" + std::string(1, '\0') + std::string(30, 'S') +
                        "%s%n%" + std::string(1, '\0') + "Garvelin v1.00" + std::string(1, '\0') +
                        std::string(60, 'T') + "%s" + std::string(9, 'T') + std::string(1, '\0');
    // The one extra byte compared is the \x01 of the first kludge, which must follow the subject's
    // zero byte directly.
    EXPECT_EQ(pkt.substr(58 + 14, names.size() + 1), names + "\x01");
}

TEST_F(PacketTest, NumberingSkipsExistingPackets) {
    dir.write("Inbound/GV1.pkt", "one");
    // Both letter cases count as taken, so the next number is 3, not 2.
    dir.write("Inbound/gv2.PKT", "two");
    announce("");
    closepacket(run.announcer);
    EXPECT_EQ(dir.read("Inbound/GV3.pkt"), HEADER + netmail("30508037", "") + END);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), "one");
}

TEST_F(PacketTest, NameTakenDuringTheRunGivesWayToTheNextFree) {
    announce("");
    // GV1 was free when the packet was started. The name is settled only at closing, and a file
    // that has appeared since then must not be replaced.
    dir.write("Inbound/GV1.pkt", "a mailer's packet");
    closepacket(run.announcer);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), "a mailer's packet");
    EXPECT_EQ(dir.read("Inbound/GV2.pkt"), HEADER + netmail("30508037", "") + END);
}

TEST_F(PacketTest, NoAnnouncementNoPacket) {
    // Closing with no packet open does nothing, and neither does closing again, so the end of a
    // run need not know whether anything was announced.
    closepacket(run.announcer);
    closepacket(run.announcer);
    EXPECT_TRUE(names("Inbound").empty());
}

TEST_F(PacketTest, CleanupClosesTheOpenPacket) {
    announce("");
    // Messages already in the packet get their "GV" name through cleanup as well; otherwise they
    // would stay behind under the hidden name although their reports are gone.
    cleanup(run);
    EXPECT_EQ(dir.read("Inbound/GV1.pkt"), HEADER + netmail("30508037", "") + END);
}

TEST_F(PacketTest, NoFreePacketNumberIsFatalAndCreatesNothing) {
    dir.write("Inbound/GV1.pkt", "one");
    dir.write("Inbound/GV2.pkt", "two");
    dir.write("KNOWN.$GV", "entry\r\n");
    try {
        // Calls makepacket directly to pass a limit of 3, which two files are enough to reach;
        // makemessage takes no limit.
        makepacket(run.announcer, "KNOWN.$GV", "Arrived files.", 3);
        FAIL() << "the run went on";
    } catch (const RunEnded &end) {
        EXPECT_EQ(end.code, 1);
    }
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nFatal error : Too many messages in directory C:\\Inbound\\");
    // The search for a number comes before the packet is created, so there is not even a hidden
    // file left.
    EXPECT_EQ(names("Inbound"), (std::vector<std::string>{"GV1.pkt", "GV2.pkt"}));
    EXPECT_TRUE(dir.exists("KNOWN.$GV"));
}

TEST_F(PacketTest, PacketThatCannotBeCreatedKeepsTheReport) {
    // The failure is reported once the announcement has begun, and the report stays for another
    // try.
    run.settings.set(INBOUND, "C:\\Missing\\");
    announce("entry\r\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nCannot create packet in directory C:\\Missing\\.");
    EXPECT_EQ(dir.read("KNOWN.$GV"), "entry\r\n");
    // After a failed creation there is no open packet, so closing has nothing to name.
    closepacket(run.announcer);
    EXPECT_TRUE(names("Inbound").empty());
}

TEST_F(PacketTest, UnreadableReportWritesNothing) {
    // There is no report to open, and no packet is started for it: nothing appears in Inbound even
    // after closing.
    makemessage(run.announcer, "KNOWN.$GV", "Arrived files.");
    EXPECT_EQ(terminal.all(), "\nCannot open report file KNOWN.$GV.");
    closepacket(run.announcer);
    EXPECT_TRUE(names("Inbound").empty());
}

TEST_F(PacketTest, PacketThatCannotBeWrittenIsNeverHandedOn) {
    dir.write("KNOWN.$GV", "entry\r\n");
    {
        // The 58 bytes of the header fit, but the fixed part and the names of the message add 14 +
        // 61 and bring the file to 133. The small report files written inside the block stay under
        // the limit.
        FileSizeLimit limit(100); // room for the header, not for the message
        makemessage(run.announcer, "KNOWN.$GV", "Arrived files.");
        dir.write("UNKNOWN.$GV", "more\r\n");
        // The packet is already spoiled by the first failure, so this announcement fails too, with
        // an error line of its own.
        makemessage(run.announcer, "UNKNOWN.$GV", "Arrived files from unknown area.");
        // A broken packet is not renamed at closing. The message gives its full hidden name so
        // that the user can find the file.
        closepacket(run.announcer);
    }
    std::vector<std::string> left = names("Inbound");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0][0], '.'); // kept under its hidden name, never given a "GV" name
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nCannot write packet in directory C:\\Inbound\\."
                              "\nAnnouncing Arrived files from unknown area."
                              "\nCannot write packet in directory C:\\Inbound\\."
                              "\nCannot write packet in directory C:\\Inbound\\; C:\\Inbound\\" +
                                  left[0] + " is not handed on.");
    // Both reports stay because neither message was written out in full.
    EXPECT_EQ(dir.read("KNOWN.$GV"), "entry\r\n");
    EXPECT_EQ(dir.read("UNKNOWN.$GV"), "more\r\n");
}

// One pair of settings and the form expected from it: a stored message, a packet, or neither.
struct Dispatch {
    const char *announcefiles, *pkt;
    bool message, packet;
};

class DispatchTest : public AnnounceTest, public ::testing::WithParamInterface<Dispatch> {};

TEST_P(DispatchTest, AnnounceFilesAndPktChooseTheForm) {
    run.settings.set(ANNOUNCEFILES, GetParam().announcefiles);
    run.settings.set(PKT, GetParam().pkt);
    dir.write("KNOWN.$GV", "entry\r\n");
    makemessage(run.announcer, "KNOWN.$GV", "Arrived files.");
    // Both closing steps run whatever the form, so the one with nothing to finish must leave no
    // file behind.
    publishmessages(run.announcer);
    closepacket(run.announcer);
    bool announced = GetParam().message || GetParam().packet;
    // With announcing switched off the report is not touched and nothing is printed.
    EXPECT_EQ(dir.exists("KNOWN.$GV"), !announced);
    EXPECT_EQ(terminal.all(), announced ? "\nAnnouncing Arrived files." : "");
    EXPECT_EQ(dir.exists("NetMail/2.msg"), GetParam().message);
    EXPECT_EQ(dir.exists("Inbound/GV1.pkt"), GetParam().packet);
    // Counts the files of both directories together, so a leftover hidden file or a second form
    // beside the right one would show.
    EXPECT_EQ(names("NetMail").size() + names("Inbound").size(), announced ? 1u : 0u);
}

// "y", "Y" and "Yes" switch a setting on, while "N", "no" and an empty text leave it off. PKT
// matters only when announcing is on: with "N" and "Y" nothing is made.
INSTANTIATE_TEST_SUITE_P(
    Settings, DispatchTest,
    ::testing::Values(Dispatch{"N", "Y", false, false}, Dispatch{"no", "N", false, false},
                      Dispatch{"", "Y", false, false}, Dispatch{"y", "", true, false},
                      Dispatch{"Yes", "N", true, false}, Dispatch{"Y", "y", false, true},
                      Dispatch{"Y", "Yes", false, true}));

} // namespace
