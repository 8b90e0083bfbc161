// Interop with a real FidoNet tosser: crashmail tosses our packets (netmail and echomail) and
// reads our stored messages. Skipped when crashmail is not installed.
#include "announce/announce.h"
#include "announce/netmail.h"
#include "announce/packet.h"
#include "support/announcefixture.h"
#include "support/crashmail.h"

#include <filesystem>
#include <memory>

namespace {

class CrashmailTest : public AnnounceTest {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no body meets a null site.
        if (!CrashmailSite::installed())
            GTEST_SKIP() << "crashmail is not installed";
        site = std::make_unique<CrashmailSite>(dir.host("cm"), "2:300/45.6", "GARVELIN");
    }

    std::string crashmail(const std::string &commands) {
        int status;
        std::string output = site->run(commands, status);
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result.
        // The output is handed back even after a failure, so the caller's own checks can print it.
        EXPECT_EQ(status, 0) << commands;
        return output;
    }

    // Our packet, handed to crashmail's inbound under a name it tosses.
    std::string toss() {
        closepacket(run.announcer);
        return site->toss(dir.host("Inbound/GV1.pkt"));
    }

    std::vector<StoredMessage> messages(const std::string &area) { return site->messages(area); }

    void announce(const std::string &report, const std::string &subject) {
        dir.write("KNOWN.$GV", report);
        makemessage(run.announcer, "KNOWN.$GV", subject);
        publishmessages(run.announcer);
    }

    // Subject and sender must match whole, but msgid and body are only searched for in the text. A
    // body that ends in \r also pins the end of its line: "report 1\r" does not match "report
    // 10\r".
    void expectours(const StoredMessage &m, const std::string &subject, const std::string &msgid,
                    const std::string &body) {
        EXPECT_EQ(m.from, "Garvelin v1.00");
        EXPECT_EQ(m.to, "Sysop Name");
        EXPECT_EQ(m.subject, subject);
        EXPECT_NE(m.text.find("\x01MSGID: 2:300/45.6 " + msgid + "\r"), std::string::npos)
            << m.text;
        EXPECT_NE(m.text.find(body), std::string::npos) << m.text;
    }

    // Our stored messages, their numbers, in the netmail area.
    std::vector<std::string> ourmessages() {
        // The directory is listed in no fixed order, hence the sort. It sorts text, not numbers:
        // "10.msg" would come before "2.msg", so comparing the result with a list works as written
        // only for one-digit numbers.
        std::vector<std::string> ours;
        for (const auto &entry : std::filesystem::directory_iterator(site->path("netmail")))
            if (readstoredmessage(entry.path().string()).from == "Garvelin v1.00")
                ours.push_back(entry.path().filename().string());
        std::sort(ours.begin(), ours.end());
        return ours;
    }

    // A pointer, so that a test can replace the site. The new site is built over the same cm
    // directory while the old one still exists.
    std::unique_ptr<CrashmailSite> site;
};

// How the README hands announcements to crashmail: packets named with hex digits written into
// its inbound, the echo area taking the point's own address.
const std::string EXPORT_OWN_ADDRESS = "NODE 2:300/45.6 \"\" \"\"\nEXPORT 2:300/45.6\n";

TEST_F(CrashmailTest, TossesOurNetmailPacket) {
    run.settings.set(PKT, "Y");
    announce("AREA_A     1234 files\r\nsecond line\r\n", "Arrived files.");
    std::string output = toss();
    EXPECT_NE(output.find("Imported messages:      1"), std::string::npos) << output;
    EXPECT_NE(output.find("Bad messages:      0"), std::string::npos) << output;
    EXPECT_TRUE(messages("bad").empty());
    std::vector<StoredMessage> netmail = messages("netmail");
    ASSERT_EQ(netmail.size(), 1u) << output;
    expectours(netmail[0], "Arrived files.", "30508037", "AREA_A     1234 files\rsecond line\r");
    EXPECT_NE(netmail[0].text.find("--- Garvelin v1.00\r"), std::string::npos);
}

TEST_F(CrashmailTest, TossesFourEchomailAnnouncementsOfOneSecondWithDupeChecking) {
    run.settings.set(PKT, "Y");
    run.settings.set(PKTAREA, "GARVELIN");
    for (int i = 1; i <= 4; ++i)
        announce("report " + std::to_string(i) + "\r\n", "Arrived files.");
    std::string output = toss();
    EXPECT_NE(output.find("Duplicate messages:      0"), std::string::npos) << output;
    EXPECT_NE(output.find("Imported messages:      4"), std::string::npos) << output;
    EXPECT_TRUE(messages("bad").empty());
    std::vector<StoredMessage> echo = messages("echo");
    ASSERT_EQ(echo.size(), 4u) << output;
    const char *serials[] = {"30508037", "30508038", "30508039", "3050803a"};
    for (int i = 0; i < 4; ++i) {
        expectours(echo[i], "Arrived files.", serials[i], "report " + std::to_string(i + 1) + "\r");
        EXPECT_NE(echo[i].text.find(" * Origin: My origin (2:300/45.6)\r"), std::string::npos);
    }
    // Dupe checking is on: the same packet once more is four dupes.
    output = site->toss(dir.host("Inbound/GV1.pkt"), "0000abce");
    EXPECT_NE(output.find("Duplicate messages:      4"), std::string::npos) << output;
}

TEST_F(CrashmailTest, ScanLeavesOurStoredMessageWhereItIs) {
    run.settings.set(MESSAGEBASE, "C:\\cm\\netmail\\");
    // crashmail keeps 1.msg of a message area for itself (the high-water mark) and reads from 2.
    dir.write("cm/netmail/1.msg", std::string(190, '\0'));
    announce("AREA_A     1234 files\r\n", "Arrived files.");
    ASSERT_TRUE(dir.exists("cm/netmail/2.msg"));
    // An announcement is mail delivered to the sysop, not mail written here to be sent: the scan
    // exports nothing, so nothing is imported a second time.
    std::string output = crashmail("SCAN");
    EXPECT_NE(output.find("No messages exported"), std::string::npos) << output;
    std::vector<StoredMessage> netmail = messages("netmail");
    ASSERT_EQ(netmail.size(), 2u) << output;
    expectours(netmail[1], "Arrived files.", "30508037", "AREA_A     1234 files");
}

TEST_F(CrashmailTest, TwoRunsOneSecondApartAsEchomailAreNoDupes) {
    site = std::make_unique<CrashmailSite>(dir.host("cm"), "2:300/45.6", "GARVELIN",
                                           dir.host("Inbound"), EXPORT_OWN_ADDRESS);
    run.settings.set(PKT, "Y");
    run.settings.set(PKTAREA, "GARVELIN");
    run.settings.set(PKTNAME, "HEX");
    for (int i = 1; i <= 5; ++i)
        announce("first run " + std::to_string(i) + "\r\n", "Arrived files.");
    closepacket(run.announcer);

    clock.time.second = 4; // the second run, a second later, knows the first only from disk
    ::Run second{clock, terminal};
    second.settings = run.settings;
    for (int i = 1; i <= 5; ++i) {
        dir.write("KNOWN.$GV", "second run " + std::to_string(i) + "\r\n");
        makemessage(second.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(second.announcer);
    }
    closepacket(second.announcer);
    // Each packet's name is the serial after its messages'.
    EXPECT_EQ(names("Inbound"), (std::vector<std::string>{"3050803c.pkt", "30508042.pkt"}));

    std::string output = crashmail("TOSS");
    EXPECT_NE(output.find("Duplicate messages:      0"), std::string::npos) << output;
    EXPECT_NE(output.find("Imported messages:     10"), std::string::npos) << output;
    EXPECT_TRUE(messages("bad").empty());
    std::vector<StoredMessage> echo = messages("echo");
    ASSERT_EQ(echo.size(), 10u) << output;
    const char *serials[] = {"30508037", "30508038", "30508039", "3050803a", "3050803b",
                             "3050803d", "3050803e", "3050803f", "30508040", "30508041"};
    for (int i = 0; i < 10; ++i)
        expectours(echo[i], "Arrived files.", serials[i],
                   (i < 5 ? "first run " : "second run ") + std::to_string(i % 5 + 1) + "\r");
}

TEST_F(CrashmailTest, StoredMessagesStayAboveTheHighWaterMark) {
    site = std::make_unique<CrashmailSite>(dir.host("cm"), "2:300/45.6", "GARVELIN", "",
                                           "MSG_HIGHWATER\n");
    run.settings.set(MESSAGEBASE, "C:\\cm\\netmail\\");
    for (int i = 1; i <= 3; ++i)
        announce("entry " + std::to_string(i) + "\r\n", "Arrived files.");
    EXPECT_EQ(ourmessages(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
    std::string output = crashmail("SCAN");
    EXPECT_NE(output.find("No messages exported"), std::string::npos) << output;
    // crashmail wrote its high-water mark into 1.msg; none of ours was overwritten or copied.
    EXPECT_EQ(ourmessages(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));

    std::filesystem::remove(site->path("netmail/3.msg"));
    announce("entry 4\r\n", "Arrived files.");
    EXPECT_FALSE(std::filesystem::exists(site->path("netmail/3.msg"))); // not used again
    EXPECT_EQ(ourmessages(), (std::vector<std::string>{"2.msg", "4.msg", "5.msg"}));
    output = crashmail("SCAN");
    EXPECT_NE(output.find("No messages exported"), std::string::npos) << output;
}

TEST_F(CrashmailTest, HexNamedPacketIsTossedWhereItWasWritten) {
    site = std::make_unique<CrashmailSite>(dir.host("cm"), "2:300/45.6", "GARVELIN",
                                           dir.host("Inbound"));
    run.settings.set(PKT, "Y");
    run.settings.set(PKTNAME, "HEX");
    announce("AREA_A     1234 files\r\n", "Arrived files.");
    closepacket(run.announcer);
    ASSERT_EQ(names("Inbound"), std::vector<std::string>{"30508038.pkt"});
    std::string output = crashmail("TOSS");
    EXPECT_NE(output.find("Imported messages:      1"), std::string::npos) << output;
    EXPECT_TRUE(names("Inbound").empty()); // tossed and removed by crashmail
    std::vector<StoredMessage> netmail = messages("netmail");
    ASSERT_EQ(netmail.size(), 1u) << output;
    expectours(netmail[0], "Arrived files.", "30508037", "AREA_A     1234 files\r");
}

} // namespace
