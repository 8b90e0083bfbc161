// Interop with a real FidoNet tosser: crashmail tosses our packets (netmail and echomail) and
// reads our stored messages. Skipped when crashmail is not installed.
#include "announce/announce.h"
#include "announce/netmail.h"
#include "support/announcefixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// The fields of a stored message as crashmail writes them.
struct Stored {
    std::string from, to, subject, text;
};

std::string cstring(const std::string &bytes, std::size_t offset, std::size_t room) {
    std::string field = bytes.substr(offset, room);
    return field.substr(0, field.find('\0'));
}

Stored readstored(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Stored s;
    s.from = cstring(bytes, 0, 36);
    s.to = cstring(bytes, 36, 36);
    s.subject = cstring(bytes, 72, 72);
    s.text = bytes.size() > 190 ? cstring(bytes, 190, std::string::npos) : "";
    return s;
}

class CrashmailTest : public AnnounceTest {
  protected:
    void SetUp() override {
        if (std::system("command -v crashmail >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "crashmail is not installed";
        for (const char *d : {"cm/inb", "cm/outb", "cm/tmp", "cm/netmail", "cm/echo", "cm/bad"})
            fs::create_directories(dir.host(d));
        std::string cm = dir.host("cm");
        dir.write("cm/crashmail.prefs", "SYSOP \"Sysop Name\"\n"
                                        "LOGFILE \"" +
                                            cm +
                                            "/crashmail.log\"\n"
                                            "LOGLEVEL 6\n"
                                            "DUPEFILE \"" +
                                            cm +
                                            "/dupes\" 200\n"
                                            "DUPEMODE BAD\n"
                                            "DEFAULTZONE 2\n"
                                            "INBOUND \"" +
                                            cm +
                                            "/inb\"\n"
                                            "OUTBOUND \"" +
                                            cm +
                                            "/outb\"\n"
                                            "TEMPDIR \"" +
                                            cm +
                                            "/tmp\"\n"
                                            "CREATEPKTDIR \"" +
                                            cm +
                                            "/tmp\"\n"
                                            "PACKETDIR \"" +
                                            cm +
                                            "/tmp\"\n"
                                            "STATSFILE \"" +
                                            cm +
                                            "/stats\"\n"
                                            "AKA 2:300/45.6\n"
                                            "NETMAIL \"NETMAIL\" 2:300/45.6 MSG \"" +
                                            cm +
                                            "/netmail\"\n"
                                            "AREA \"BAD\" 2:300/45.6 MSG \"" +
                                            cm +
                                            "/bad\"\n"
                                            "AREA \"GARVELIN\" 2:300/45.6 MSG \"" +
                                            cm + "/echo\"\n");
    }

    // Runs crashmail with the given commands; returns what it printed.
    std::string crashmail(const std::string &commands) {
        std::string cmd = "crashmail SETTINGS " + dir.host("cm/crashmail.prefs") + " " + commands +
                          " >" + dir.host("cm/output") + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return dir.read("cm/output");
    }

    // Our packet, handed to crashmail's inbound under a name it tosses (eight hex digits).
    std::string toss() {
        closepacket(run);
        fs::copy_file(dir.host("Inbound/GV1.pkt"), dir.host("cm/inb/0000abcd.pkt"));
        return crashmail("TOSS NOSECURITY");
    }

    std::vector<Stored> messages(const std::string &area) {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(dir.host("cm/" + area)))
            if (entry.path().extension() == ".msg")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
            return std::stol(a.stem().string()) < std::stol(b.stem().string());
        });
        std::vector<Stored> found;
        for (const fs::path &f : files)
            found.push_back(readstored(f));
        return found;
    }

    void announce(const std::string &report, const std::string &subject) {
        dir.write("KNOWN.$GV", report);
        makemessage(run, "KNOWN.$GV", subject);
    }

    void expectours(const Stored &m, const std::string &subject, const std::string &msgid,
                    const std::string &body) {
        EXPECT_EQ(m.from, "Garvelin v1.00");
        EXPECT_EQ(m.to, "Sysop Name");
        EXPECT_EQ(m.subject, subject);
        EXPECT_NE(m.text.find("\x01MSGID: 2:300/45.6 " + msgid + "\r"), std::string::npos)
            << m.text;
        EXPECT_NE(m.text.find(body), std::string::npos) << m.text;
    }
};

TEST_F(CrashmailTest, TossesOurNetmailPacket) {
    run.settings.DEFAULT[PKT].NAME = "Y";
    announce("AREA_A     1234 files\r\nsecond line\r\n", "Arrived files.");
    std::string output = toss();
    EXPECT_NE(output.find("Imported messages:      1"), std::string::npos) << output;
    EXPECT_NE(output.find("Bad messages:      0"), std::string::npos) << output;
    EXPECT_TRUE(messages("bad").empty());
    std::vector<Stored> netmail = messages("netmail");
    ASSERT_EQ(netmail.size(), 1u) << output;
    expectours(netmail[0], "Arrived files.", "30508037", "AREA_A     1234 files\rsecond line\r");
    EXPECT_NE(netmail[0].text.find("--- Garvelin v1.00\r"), std::string::npos);
}

TEST_F(CrashmailTest, TossesFourEchomailAnnouncementsOfOneSecondWithDupeChecking) {
    run.settings.DEFAULT[PKT].NAME = "Y";
    run.settings.DEFAULT[PKTAREA].NAME = "GARVELIN";
    for (int i = 1; i <= 4; ++i)
        announce("report " + std::to_string(i) + "\r\n", "Arrived files.");
    std::string output = toss();
    EXPECT_NE(output.find("Duplicate messages:      0"), std::string::npos) << output;
    EXPECT_NE(output.find("Imported messages:      4"), std::string::npos) << output;
    EXPECT_TRUE(messages("bad").empty());
    std::vector<Stored> echo = messages("echo");
    ASSERT_EQ(echo.size(), 4u) << output;
    const char *serials[] = {"30508037", "30508038", "30508039", "3050803a"};
    for (int i = 0; i < 4; ++i) {
        expectours(echo[i], "Arrived files.", serials[i], "report " + std::to_string(i + 1) + "\r");
        EXPECT_NE(echo[i].text.find(" * Origin: My origin (2:300/45.6)\r"), std::string::npos);
    }
    // Dupe checking is on: the same packet once more is four dupes.
    fs::copy_file(dir.host("Inbound/GV1.pkt"), dir.host("cm/inb/0000abce.pkt"));
    output = crashmail("TOSS NOSECURITY");
    EXPECT_NE(output.find("Duplicate messages:      4"), std::string::npos) << output;
}

TEST_F(CrashmailTest, ReadsAndExportsOurStoredMessage) {
    run.settings.DEFAULT[MESSAGEBASE].NAME = "C:\\cm\\netmail\\";
    // crashmail keeps 1.msg of a message area for itself (the high-water mark) and reads from 2.
    dir.write("cm/netmail/1.msg", std::string(190, '\0'));
    announce("AREA_A     1234 files\r\n", "Arrived files.");
    ASSERT_TRUE(dir.exists("cm/netmail/2.msg"));
    // The message is addressed to crashmail's own address, so exporting it imports it again:
    // the copy carries what crashmail read from ours.
    std::string output = crashmail("SCAN");
    EXPECT_NE(output.find("Exporting message #2 from \"Garvelin v1.00\" to \"Sysop Name\" at "
                          "2:300/45.6"),
              std::string::npos)
        << output;
    std::vector<Stored> netmail = messages("netmail");
    ASSERT_EQ(netmail.size(), 3u) << output;
    for (const Stored &m : {netmail[1], netmail[2]})
        expectours(m, "Arrived files.", "30508037", "AREA_A     1234 files");
}

} // namespace
