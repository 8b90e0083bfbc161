// MSGID serials that never repeat across runs (Garvelin.msgid) and packet names of eight hex
// digits (PKTNAME HEX).
#include "announce/announce.h"
#include "announce/fields.h"
#include "announce/hexname.h"
#include "announce/lastserial.h"
#include "support/announcefixture.h"

#include <filesystem>
#include <optional>

namespace {

// `last` is empty when no serial was stored, which differs from a stored 0: after 0 the next
// serial must be above it, with no last one `made` is taken as it is.
struct FollowingCase {
    const char *what;
    std::optional<std::uint32_t> last;
    std::uint32_t made, expected;
};

void PrintTo(const FollowingCase &c, std::ostream *out) {
    *out << c.what;
}

class FollowingSerial : public ::testing::TestWithParam<FollowingCase> {};

TEST_P(FollowingSerial, GreaterThanTheLastOne) {
    EXPECT_EQ(followingserial(GetParam().last, GetParam().made), GetParam().expected);
}

// The rule under test: `made` is used if it is greater than `last`, otherwise `last` plus one,
// modulo 2^32. A serial from the clock has the month in its first hex digit, the day in the next
// two and the seconds of the day in the other five: 30508037 is month 3, day 05 and 0x08037 =
// 32823 seconds, 09:07:03. It therefore drops at new year, from c1f1517f to 10100000, and counting
// on from the last one bridges that.
INSTANTIATE_TEST_SUITE_P(
    Rule, FollowingSerial,
    ::testing::Values(
        FollowingCase{"no last serial", std::nullopt, 0x30508037, 0x30508037},
        FollowingCase{"greater than the last", 0x30508036, 0x30508037, 0x30508037},
        FollowingCase{"equal to the last", 0x30508037, 0x30508037, 0x30508038},
        FollowingCase{"below the last", 0x3050803b, 0x30508038, 0x3050803c},
        FollowingCase{"January after December", 0xc1f1517f, 0x10100000, 0xc1f15180},
        // Compared as unsigned numbers: as signed ones 0x90000000 would be below 0x30000000.
        FollowingCase{"high bit in the last", 0x90000000, 0x30000000, 0x90000001},
        FollowingCase{"high bit in the new one", 0x30000000, 0x90000000, 0x90000000},
        FollowingCase{"wraps round after ffffffff", 0xffffffff, 0x30508037, 0x00000000},
        FollowingCase{"zero after the wrap", 0x00000000, 0x00000000, 0x00000001}));

struct StoredCase {
    const char *what;
    std::string bytes;
    std::optional<std::uint32_t> serial;
};

void PrintTo(const StoredCase &c, std::ostream *out) {
    *out << c.what;
}

class ReadLastSerial : public ::testing::TestWithParam<StoredCase> {};

// The form is strict: exactly nine bytes, the last one a line feed. A file that exists either
// gives a serial or is unusable, never both or neither.
TEST_P(ReadLastSerial, EightLowercaseHexDigitsAndALineFeed) {
    TempDir dir;
    dir.write("Garvelin.msgid", GetParam().bytes);
    StoredSerial stored = readlastserial("Garvelin.msgid");
    EXPECT_EQ(stored.serial, GetParam().serial);
    EXPECT_EQ(stored.unusable, !GetParam().serial);
}

// The "zero" case guards against testing the number instead of the optional: 00000000 is a stored
// serial, so `unusable` must stay false.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLastSerial,
    ::testing::Values(StoredCase{"a serial", "30508037\n", 0x30508037},
                      StoredCase{"the highest", "ffffffff\n", 0xffffffff},
                      StoredCase{"zero", "00000000\n", 0}, StoredCase{"empty", "", std::nullopt},
                      StoredCase{"seven digits", "3050803\n", std::nullopt},
                      StoredCase{"nine digits", "305080370\n", std::nullopt},
                      StoredCase{"no line feed", "30508037", std::nullopt},
                      StoredCase{"carriage return", "30508037\r\n", std::nullopt},
                      StoredCase{"a second line", "30508037\n\n", std::nullopt},
                      StoredCase{"upper case", "3050803A\n", std::nullopt},
                      StoredCase{"no hex digit", "3050803g\n", std::nullopt},
                      StoredCase{"a blank", " 3050803\n", std::nullopt}));

// A missing file is the normal state before the first serial is stored, so it must be kept apart
// from a garbled one, which also gives no serial but sets `unusable`.
TEST(ReadLastSerial, MissingFileIsNoLastSerialAndNotReported) {
    TempDir dir;
    StoredSerial stored = readlastserial("Garvelin.msgid");
    EXPECT_FALSE(stored.serial);
    EXPECT_FALSE(stored.unusable);
}

TEST(ReadLastSerial, UnreadableFileIsUnusable) {
    TempDir dir;
    // A directory under the file's name exists but cannot be read as a file, and this works
    // whatever rights the user running the test has.
    std::filesystem::create_directories(dir.host("Garvelin.msgid"));
    StoredSerial stored = readlastserial("Garvelin.msgid");
    EXPECT_FALSE(stored.serial);
    EXPECT_TRUE(stored.unusable);
}

// Whatever stood there, the file holds the new serial alone afterwards, and no temporary file
// is left.
TEST(WriteLastSerial, FileHoldsTheNewSerialAloneAndNoTemporaryLeft) {
    // The old contents are shorter, longer, empty or garbled; nullopt stands for no file at all.
    // The longer one would leave a digit behind if the new serial were written over it without
    // cutting the file.
    const std::vector<std::optional<std::string>> before = {
        "30508037\n", "3050803\n", "305080370\n", "", "ZZZZZZZZ\n", std::nullopt};
    for (const std::optional<std::string> &old : before) {
        // A new directory for each case, so that the count of files below sees only what this one
        // write left.
        TempDir dir;
        if (old)
            dir.write("Garvelin.msgid", *old);
        // The small number shows that the serial is padded with zeros to eight digits, the only
        // length readlastserial() accepts.
        ASSERT_TRUE(writelastserial("Garvelin.msgid", 0x0000abcd)) << old.value_or("(none)");
        EXPECT_EQ(dir.read("Garvelin.msgid"), "0000abcd\n") << old.value_or("(none)");
        int files = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1);
    }
}

// A symbolic link in its place is replaced by the file; what it points at is not written.
TEST(WriteLastSerial, SymbolicLinkIsReplacedNotFollowed) {
    TempDir dir;
    dir.write("elsewhere", "30508037\n");
    // The target is relative, so it is looked up from the link's own directory and means the file
    // just written. A write through the link would succeed and change that file.
    std::filesystem::create_symlink("elsewhere", dir.path() + "/Garvelin.msgid");
    ASSERT_TRUE(writelastserial("Garvelin.msgid", 0x0000abcd));
    EXPECT_EQ(dir.read("elsewhere"), "30508037\n");
    EXPECT_EQ(dir.read("Garvelin.msgid"), "0000abcd\n");
    // Needed besides the read above, which would give the same text through a link. is_symlink()
    // looks at the entry itself and does not follow it.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/Garvelin.msgid"));
}

class SerialAcrossRuns : public AnnounceTest {
  protected:
    // Announces a report; gives the MSGID serial of the stored message `message` made.
    std::string announcedserial(const std::string &message) {
        // Written again on each call, so that a test can announce twice.
        dir.write("KNOWN.$GV", "entry\r\n");
        makemessage(run.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(run.announcer);
        std::string text = dir.read("NetMail/" + message);
        std::size_t at = text.find("MSGID: 2:300/45.6 ");
        // The text searched for is 18 characters long, and the serial is the eight after it.
        // Without the check, npos + 18 would wrap to 17 and give unrelated text instead of an
        // empty string.
        return at == std::string::npos ? "" : text.substr(at + 18, 8);
    }
};

TEST_F(SerialAcrossRuns, GoesOnAboveTheSerialOfAnEarlierRun) {
    dir.write("Garvelin.msgid", "3050803b\n"); // the clock makes 30508037
    EXPECT_EQ(announcedserial("2.msg"), "3050803c");
    EXPECT_EQ(dir.read("Garvelin.msgid"), "3050803c\n");
    // The clock's 30508037 is still below the last serial, so the second message counts on from
    // 3050803c.
    EXPECT_EQ(announcedserial("3.msg"), "3050803d");
    EXPECT_EQ(dir.read("Garvelin.msgid"), "3050803d\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files.\nAnnouncing Arrived files.");
}

TEST_F(SerialAcrossRuns, MissingFileStartsFromTheClockAndIsWritten) {
    EXPECT_EQ(announcedserial("2.msg"), "30508037");
    EXPECT_EQ(dir.read("Garvelin.msgid"), "30508037\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files.");
}

TEST_F(SerialAcrossRuns, GarbledFileIsReportedAndReplaced) {
    dir.write("Garvelin.msgid", "junk\n");
    EXPECT_EQ(announcedserial("2.msg"), "30508037");
    EXPECT_EQ(dir.read("Garvelin.msgid"), "30508037\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nFile Garvelin.msgid is unreadable or garbled, it is not used.");
}

TEST_F(SerialAcrossRuns, FileThatCannotBeWrittenIsReportedAndTheMessageStillSent) {
    // The directory makes both the reading and the writing of the serial fail, hence the two
    // reports below. The serial falls back to the clock's.
    std::filesystem::create_directories(dir.host("Garvelin.msgid"));
    EXPECT_EQ(announcedserial("2.msg"), "30508037");
    EXPECT_EQ(terminal.all(),
              "\nAnnouncing Arrived files."
              "\nFile Garvelin.msgid is unreadable or garbled, it is not used."
              "\nCannot write file Garvelin.msgid, MSGID serial 30508037 may come again.");
    EXPECT_EQ(names("NetMail"), std::vector<std::string>{"2.msg"});
}

class HexPacketName : public AnnounceTest {
  protected:
    HexPacketName() {
        run.settings.set(PKT, "Y");
        run.settings.set(PKTNAME, "hex");
    }
    // closepacket() comes last because the packet gets its name after the messages have taken
    // their serials.
    void announce() {
        dir.write("KNOWN.$GV", "entry\r\n");
        makemessage(run.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(run.announcer);
        closepacket(run.announcer);
    }
};

TEST_F(HexPacketName, NamedWithTheSerialAfterItsMessages) {
    announce();
    // The message took 30508037 (5 March, 09:07:03), the packet's name the next serial.
    EXPECT_EQ(names("Inbound"), std::vector<std::string>{"30508038.pkt"});
    // The serial used for the name is stored too, not just the message's, so a later run starts
    // above both.
    EXPECT_EQ(dir.read("Garvelin.msgid"), "30508038\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files.");
}

TEST_F(HexPacketName, CountsUpWhileANameIsTakenAndKeepsTheNameTaken) {
    dir.write("Inbound/30508038.pkt", "theirs");
    dir.write("Inbound/30508039.PKT", "theirs");                           // in any case
    std::filesystem::create_directories(dir.host("Inbound/3050803a.pkt")); // not a file
    announce();
    EXPECT_EQ(names("Inbound"), (std::vector<std::string>{"30508038.pkt", "30508039.PKT",
                                                          "3050803a.pkt", "3050803b.pkt"}));
    EXPECT_EQ(dir.read("Inbound/30508038.pkt"), "theirs");
    EXPECT_EQ(dir.read("Inbound/30508039.PKT"), "theirs");
    // The serial stored is that of the name finally taken, 3050803b, not the first one tried,
    // 30508038.
    EXPECT_EQ(dir.read("Garvelin.msgid"), "3050803b\n");
}

// Each run takes two serials, one for the message and one for the name: 37 and 38, then 39 and 3a,
// then 3b and 3c. As the packets are removed, only the stored serial keeps a name from coming
// again.
TEST_F(HexPacketName, NoNameComesAgainInTheSameSecondOnceTheTosserRemovedIt) {
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ::Run next{clock, terminal};
        // A new Run has its own settings, so the PKT and PKTNAME set by the fixture are copied.
        next.settings = run.settings;
        dir.write("KNOWN.$GV", "entry\r\n");
        makemessage(next.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(next.announcer);
        closepacket(next.announcer);
        std::vector<std::string> now = names("Inbound");
        // Stops the test before now[0] is read from an empty list.
        ASSERT_EQ(now.size(), 1u);
        seen.push_back(now[0]);
        std::filesystem::remove(dir.host("Inbound/" + now[0])); // tossed
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"30508038.pkt", "3050803a.pkt", "3050803c.pkt"}));
}

TEST_F(HexPacketName, GvNamesAreNotLookedAt) {
    dir.write("Inbound/GV1.pkt", "old");
    announce();
    EXPECT_EQ(names("Inbound"), (std::vector<std::string>{"30508038.pkt", "GV1.pkt"}));
}

TEST(RenameToHexName, WrapsRoundAfterTheHighestName) {
    TempDir dir;
    dir.write("ffffffff.pkt", "theirs");
    dir.write(".packet", "ours");
    // `number` goes in as the first name to try and comes back as the one taken: ffffffff is in
    // use, so the count wraps to 0.
    std::uint32_t number = 0xffffffff;
    EXPECT_EQ(*renametohexname(".packet", "", number), Naming::named);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(dir.read("00000000.pkt"), "ours");
    EXPECT_EQ(dir.read("ffffffff.pkt"), "theirs");
}

TEST(RenameToHexName, MissingDirectoryFails) {
    TempDir dir;
    dir.write(".packet", "ours");
    std::uint32_t number = 1;
    // The directory is put before the name as it stands, so it ends in a backslash; the empty one
    // in the test above means the current directory. A missing directory must end the search with
    // a failure, not count as a name taken, and the packet stays under its old name.
    Result<Naming> named = renametohexname(".packet", "C:\\Missing\\", number);
    ASSERT_FALSE(named);
    EXPECT_EQ(named.failure().reason, "No such file or directory");
    EXPECT_EQ(dir.read(".packet"), "ours");
}

} // namespace
