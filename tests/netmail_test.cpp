// The stored message writer: the 190-byte header, the kludges, the padded body, the numbering.
#include "announce/announce.h"
#include "announce/fields.h"
#include "announce/netmail.h"
#include "announce/numbering.h"
#include "platform/runended.h"
#include "support/announcefixture.h"

#include <filesystem>

namespace {

// The header of a message to "Sysop Name" at 2:300/45.6, subject "Arrived files.", written
// on 5 March 1994 at 09:07:03.
std::string expectedheader() {
    // The names are filled up with zero bytes to 36, 36 and 72 bytes: the program name has 14
    // characters and takes 22 more. Numbers are 16-bit words, low byte first, so net 300 (0x012c)
    // is 2c 01 and node 45 is 2d 00. bytes() keeps the zero bytes inside a literal, where a plain
    // std::string made from it would end at the first one.
    return std::string("Garvelin v1.00") + std::string(22, '\0') + //   0 fromUserName
           "Sysop Name" + std::string(26, '\0') +                  //  36 toUserName
           "Arrived files." + std::string(58, '\0') +              //  72 subject
           bytes("05 Mar 94  09:07:03\0") +                        // 144 DateTime
           bytes("\0\0"                                            // 164 timesRead
                 "\x2d\0\x2d\0"                                    // 166 destNode, origNode
                 "\0\0"                                            // 170 cost
                 "\x2c\x01\x2c\x01"                                // 172 origNet, destNet
                 "\x02\0\x02\0"                                    // 176 destZone, origZone
                 "\x06\0\x06\0"                                    // 180 destPoint, origPoint
                 "\0\0"                                            // 184 replyTo
                 "\x01\0"                                          // 186 Attribute: Private
                 "\0\0");                                          // 188 nextReply
}

// The first \x01 stands in a literal of its own because a hex escape swallows the hex digits after
// it, and the F of FMPT is one. TOPT, MSGID and PID do not begin with a hex digit and need no
// split. The second \r at the end is the empty line before the body.
const std::string KLUDGES = "\x01"
                            "FMPT 6\r\x01TOPT 6\r\x01MSGID: 2:300/45.6 30508037\r"
                            "\x01PID: Garvelin v1.00\r\r";
// The zero byte ends the message text; without bytes() it would be lost from the expectation.
const std::string TEAR = bytes("--- Garvelin v1.00\r\0");

class NetmailTest : public AnnounceTest {
  protected:
    // Takes a report through both steps, making and publishing, so that a test can look at the
    // numbered file right after. The report is written anew on each call because a successful
    // announcement removes it.
    void announce(const std::string &report, const std::string &subject = "Arrived files.") {
        dir.write("KNOWN.$GV", report);
        makenetmailmsg(run.announcer, "KNOWN.$GV", subject);
        publishmessages(run.announcer);
    }
};

TEST_F(NetmailTest, WritesHeaderKludgesPaddedBodyTearLineAndZeroByte) {
    std::string hundred;
    // The letters run through the alphabet so that a cut in the wrong place shows: the second
    // piece starts at index 79, which is 3 * 26 + 1 and so a 'b'.
    for (int i = 0; i < 100; ++i)
        hundred.push_back(static_cast<char>('a' + i % 26));
    // 77 is the width that short lines are padded to, 79 the most characters one piece can hold;
    // these two lines sit exactly on those edges.
    std::string seventyseven(77, 'x');
    std::string seventynine(79, 'y');
    // The report has CR LF line ends while the message has a lone \r after each piece. The last
    // line has no line end at all and must still get its \r.
    announce("short line\r\n" + hundred + "\r\n\r\n" + seventyseven + "\r\n" + seventynine +
             "\r\nlast");

    std::string expected = expectedheader();
    // Stops here if the expected header itself is miscounted, before the long comparison puts the
    // blame on the writer.
    ASSERT_EQ(expected.size(), 190u);
    expected += KLUDGES;
    // Ten characters and 67 spaces make 77, and the \r follows the padding.
    expected += padded("short line", 77) + "\r";
    expected += hundred.substr(0, 79) + "\r";          // a long line comes in pieces of 79
    expected += padded(hundred.substr(79), 77) + "\r"; // the other 21 characters
    expected += std::string(77, ' ') + "\r";           // the empty line
    expected += seventyseven + "\r";                   // 77 characters: no padding
    expected += seventynine + "\r";                    // 79 fill the buffer; its line feed
    expected += std::string(77, ' ') + "\r";           // arrives alone as an empty piece
    expected += padded("last", 77) + "\r";             // a last line without line feed
    expected += TEAR;
    EXPECT_EQ(dir.read("NetMail/2.msg"), expected);
    EXPECT_EQ(names("NetMail"), std::vector<std::string>{"2.msg"}); // no temporary file left
    EXPECT_FALSE(dir.exists("KNOWN.$GV"));
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files.");
}

TEST_F(NetmailTest, EmptyReportGivesKludgesAndTearLineOnly) {
    announce("");
    // A report that exists but is empty still gives a message. No line was read, so there is not
    // even a padded empty one between the kludges and the tear line.
    EXPECT_EQ(dir.read("NetMail/2.msg"), expectedheader() + KLUDGES + TEAR);
}

TEST_F(NetmailTest, NodeWithoutPointWritesZeroPointWordsAndKludges) {
    // The point number and the address text are separate settings, so both change here to describe
    // the same node.
    run.settings.point = 0;
    run.settings.set(ADDRESS, "2:300/45");
    announce("");
    std::string msg = dir.read("NetMail/2.msg");
    EXPECT_EQ(msg.substr(180, 4), bytes("\0\0\0\0"));
    // The two point kludges stay with the value 0 instead of being left out, and the MSGID address
    // ends after the node number.
    EXPECT_EQ(msg.substr(190), "\x01"
                               "FMPT 0\r\x01TOPT 0\r\x01MSGID: 2:300/45 30508037\r"
                               "\x01PID: Garvelin v1.00\r\r" +
                                   TEAR);
}

TEST_F(NetmailTest, JanuaryDateTextAndSerial) {
    // The first month and a year after 2000 show that the month name is picked from a one-based
    // month and that the year is cut to two digits.
    clock.time = DateTime{2005, 1, 7, 6, 5, 4};
    announce("");
    std::string msg = dir.read("NetMail/2.msg");
    EXPECT_EQ(msg.substr(144, 20), bytes("07 Jan 05  06:05:04\0"));
    // 06:05:04 is second 21904 of the day, 0x5590; with month 1 and day 07 before it the serial is
    // 1 07 05590.
    EXPECT_NE(msg.find("\x01MSGID: 2:300/45.6 10705590\r"), std::string::npos);
}

// Names, subject and report are data. Were one used as a format string, %s and %n would fetch
// arguments that nobody passed, and a doubled percent sign would shrink to one.
TEST_F(NetmailTest, PercentInNamesStaysPercent) {
    run.settings.set(SYSOP, "100%s Sysop%d");
    announce("50%% done %s\r\n", "Files %s%n");
    std::string msg = dir.read("NetMail/2.msg");
    EXPECT_EQ(msg.substr(36, 36), "100%s Sysop%d" + std::string(23, '\0'));
    EXPECT_EQ(msg.substr(72, 72), "Files %s%n" + std::string(62, '\0'));
    EXPECT_NE(msg.find(padded("50%% done %s", 77) + "\r"), std::string::npos);
    EXPECT_EQ(terminal.all(), "\nAnnouncing Files %s%n");
}

// Each name field keeps its last byte for the zero, so 79 characters are cut to 35 and a subject
// of 90 to 71.
TEST_F(NetmailTest, LongNamesAndSubjectAreCutToTheirFields) {
    std::string sysop(79, 'S');
    std::string subject(90, 'T');
    run.settings.set(SYSOP, sysop);
    announce("", subject);
    std::string msg = dir.read("NetMail/2.msg");
    EXPECT_EQ(msg.substr(36, 36), std::string(35, 'S') + std::string(1, '\0'));
    EXPECT_EQ(msg.substr(72, 72), std::string(71, 'T') + std::string(1, '\0'));
    // The date and the first kludge are still at their offsets, so the long texts did not push the
    // later fields along.
    EXPECT_EQ(msg.substr(144, 20), bytes("05 Mar 94  09:07:03\0"));
    EXPECT_EQ(msg.substr(190, 1), "\x01");
}

TEST_F(NetmailTest, NulBytesOfTheReportNeverReachTheMessage) {
    // Zero bytes are dropped and the characters around them close up: a, zero, b, zero becomes
    // "ab", padded as a line of two characters. One left in would end the text early for a reader
    // that stops at the first zero.
    announce(bytes("a\0b\0\r\nc\r\n"));
    std::string body = dir.read("NetMail/2.msg").substr(190 + KLUDGES.size());
    EXPECT_EQ(body, padded("ab", 77) + "\r" + padded("c", 77) + "\r" + TEAR);
}

TEST_F(NetmailTest, SerialsOfOneRunAlwaysGrow) {
    // Two messages within one second would get the same serial from the clock alone; the second
    // takes the last one plus 1.
    announce("");
    announce("");
    // From the clock this would be 30508035, which is below the 30508038 already given, so the
    // serial goes on to 30508039 instead.
    clock.time.second = 1; // earlier than the messages before
    announce("");
    EXPECT_NE(dir.read("NetMail/2.msg").find("45.6 30508037\r"), std::string::npos);
    EXPECT_NE(dir.read("NetMail/3.msg").find("45.6 30508038\r"), std::string::npos);
    EXPECT_NE(dir.read("NetMail/4.msg").find("45.6 30508039\r"), std::string::npos);
    // The date text stays the clock's.
    EXPECT_EQ(dir.read("NetMail/4.msg").substr(144, 20), bytes("05 Mar 94  09:07:01\0"));
    // The file holds the last serial handed out, as text with a line feed.
    EXPECT_EQ(dir.read("Garvelin.msgid"), "30508039\n");
}

// The top hex digit is the month, the next two the day, the last five the second of the day.
// 09:07:03 is 9 * 3600 + 7 * 60 + 3 = 32823 = 0x08037, and 23:59:59 is 86399 = 0x1517f. The year
// is not part of it.
TEST(MsgidSerial, Layout) {
    EXPECT_EQ(msgidserial(DateTime{1994, 3, 5, 9, 7, 3}), 0x30508037u);
    EXPECT_EQ(msgidserial(DateTime{1994, 12, 31, 23, 59, 59}), 0xc1f1517fu);
    EXPECT_EQ(msgidserial(DateTime{1994, 1, 1, 0, 0, 0}), 0x10100000u);
}

TEST(Fields, WritemsgAndWritehighlowbit) {
    std::string out;
    writemsg(out, "ab", 4);
    writemsg(out, "", 2);
    writemsg(out, "abc", 3);  // fills the field: no zero byte
    // The field length pads but does not cut, so a caller with a longer text has to shorten it
    // first or the fields behind it would move.
    writemsg(out, "abcd", 2); // longer: written whole
    writemsg(out, "xy", 3);   // length + 1: the text and its zero byte
    // The last argument is a repeat count: one call writes the same word twice, as for equal
    // origin and destination numbers, low byte first.
    writehighlowbit(out, 0x1234, 2);
    writehighlowbit(out, 0xfffe, 1);
    EXPECT_EQ(out, bytes("ab\0\0\0\0abcabcdxy\0\x34\x12\x34\x12\xfe\xff"));
}

struct NumberingCase {
    std::vector<std::string> present; // files in the message base before the announcement
    std::string expected;             // the name the message gets
};

// NetmailTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MessageNumbering : public NetmailTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(MessageNumbering, OneAboveTheHighestAndAtLeastTwo) {
    // The known content shows afterwards whether an existing message was overwritten.
    for (const std::string &name : GetParam().present)
        dir.write("NetMail/" + name, "old");
    announce("");
    EXPECT_EQ(dir.read("NetMail/" + GetParam().expected), expectedheader() + KLUDGES + TEAR);
    for (const std::string &name : GetParam().present)
        EXPECT_EQ(dir.read("NetMail/" + name), "old") << name;
}

// Names that are hidden, have another ending or more than digits before it do not count, so 50, 12
// and 13 leave the next number at 2.
INSTANTIATE_TEST_SUITE_P(
    Names, MessageNumbering,
    ::testing::Values(NumberingCase{{}, "2.msg"},        // 1.msg: the high-water mark
                      NumberingCase{{"1.msg"}, "2.msg"}, //
                      NumberingCase{{"1.msg", "2.msg", "4.msg"}, "5.msg"}, // 3 is not used again
                      NumberingCase{{"7.MSG"}, "8.msg"},                   // any case
                      NumberingCase{{"9.msg", "10.msg"}, "11.msg"},        // compared as numbers
                      NumberingCase{{"0.msg", "1.msg"}, "2.msg"},
                      NumberingCase{{".50.msg", "12.msg.bak", "x12.msg", "13.txt"}, "2.msg"},
                      NumberingCase{{"99999996.msg"}, "99999997.msg"})); // the last number

TEST_F(NetmailTest, ANumberTakenMeanwhileGivesWayToTheNextOneUp) {
    // Directories named 2.msg and 3.msg are not found by the search, but the rename must not
    // take their place: the message gets the next number up.
    std::filesystem::create_directories(dir.host("NetMail/2.msg"));
    std::filesystem::create_directories(dir.host("NetMail/3.msg"));
    announce("");
    EXPECT_TRUE(std::filesystem::is_directory(dir.host("NetMail/2.msg")));
    EXPECT_EQ(dir.read("NetMail/4.msg"), expectedheader() + KLUDGES + TEAR);
}

// One above 99999997 is past the last number. The gap from 3 upwards is free but not used, as
// numbering goes on from the highest.
TEST_F(NetmailTest, ANumberPastTheLimitIsFatal) {
    dir.write("NetMail/2.msg", "two");
    dir.write("NetMail/99999997.msg", "last");
    dir.write("KNOWN.$GV", "entry\r\n");
    try {
        makenetmailmsg(run.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(run.announcer);
        // Reached only if no RunEnded came, which would mean that the run carried on after a fatal
        // error.
        FAIL() << "the run went on";
    } catch (const RunEnded &end) {
        EXPECT_EQ(end.code, 1);
    }
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nFatal error : Too many messages in directory C:\\NetMail\\");
    // Neither a new message nor a temporary file is left behind, and the report is still there for
    // a later run.
    EXPECT_EQ(names("NetMail"), (std::vector<std::string>{"2.msg", "99999997.msg"}));
    EXPECT_TRUE(dir.exists("KNOWN.$GV"));
    EXPECT_FALSE(dir.exists("Garvelin.msgid")); // no serial was handed out
}

TEST_F(NetmailTest, UnreadableReportIsReportedAndNothingWritten) {
    // No report was written. It is opened before the "Announcing" line is printed, so the error
    // stands alone on the terminal.
    makenetmailmsg(run.announcer, "KNOWN.$GV", "Arrived files.");
    publishmessages(run.announcer);
    EXPECT_EQ(terminal.all(), "\nCannot open report file KNOWN.$GV.");
    EXPECT_TRUE(names("NetMail").empty());
}

TEST_F(NetmailTest, MessageThatCannotBeCreatedKeepsTheReport) {
    // The directory does not exist and must not be made on the way; the report stays because its
    // entries reached no message.
    run.settings.set(MESSAGEBASE, "C:\\Missing\\");
    announce("entry\r\n");
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nCannot create message in directory C:\\Missing\\.");
    EXPECT_EQ(dir.read("KNOWN.$GV"), "entry\r\n");
    EXPECT_FALSE(dir.exists("Missing"));
}

TEST_F(NetmailTest, MessageThatCannotBeWrittenIsRemovedAndTheReportKept) {
    // The report is written before the limit applies, and the inner block ends the limit before
    // the results are checked.
    dir.write("KNOWN.$GV", "entry\r\n");
    {
        FileSizeLimit limit(100); // the header alone is 190 bytes
        makenetmailmsg(run.announcer, "KNOWN.$GV", "Arrived files.");
        publishmessages(run.announcer);
    }
    EXPECT_EQ(terminal.all(), "\nAnnouncing Arrived files."
                              "\nCannot write message in directory C:\\NetMail\\.");
    EXPECT_TRUE(names("NetMail").empty());
    EXPECT_EQ(dir.read("KNOWN.$GV"), "entry\r\n");
}

struct SearchCase {
    std::vector<long> present;
    // A result of 0 means that no number was found. The highest number given is limit - 2: with 1
    // and 2 taken, limit 5 gives 3 but limit 4 gives 0.
    long from, limit, expected;
};

class FreeNumber : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FreeNumber, StopsAtTheFirstFreeNameOrAtTheLimit) {
    // The name carries no directory, so freenumber has to search the place where dir puts its
    // files; dir is needed even where it writes nothing.
    TempDir dir;
    for (long n : GetParam().present)
        dir.write(std::to_string(n) + ".msg", "x");
    NumberedName name{"", ".msg"};
    EXPECT_EQ(freenumber(name, GetParam().from, GetParam().limit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Search, FreeNumber,
                         ::testing::Values(SearchCase{{}, 1, 99'999'999, 1},
                                           SearchCase{{1, 2, 4}, 1, 99'999'999, 3},
                                           SearchCase{{1, 2, 4}, 4, 99'999'999, 5},
                                           SearchCase{{1, 2}, 1, 5, 3},
                                           SearchCase{{1, 2}, 1, 4, 0}, // 3 free, yet at the limit
                                           SearchCase{{1, 2}, 1, 3, 0}, SearchCase{{}, 1, 2, 0}));

TEST(FreeNumber, NamesCountAsTheDirectorySearchFindsThem) {
    TempDir dir;
    dir.write("1.MSG", "x");                                // case does not matter
    dir.write("02.msg", "x");                               // not the name "2.msg"
    dir.write(".3.msg", "x");                               // hidden
    std::filesystem::create_directories(dir.host("4.msg")); // not a file
    dir.write("GV1.pkt", "x");
    // 1.MSG takes number 1, but 02.msg does not take number 2, since the name is compared as it
    // would be written, without leading zeros.
    EXPECT_EQ(freenumber(NumberedName{"", ".msg"}, 1, PACKET_NUMBER_LIMIT), 2);
    EXPECT_EQ(freenumber(NumberedName{"", ".msg"}, 2, PACKET_NUMBER_LIMIT), 2);
    dir.write("2.msg", "x");
    dir.write("3.msg", "x");
    // Now 2 and 3 are real files, and the directory 4.msg does not keep 4 from being returned.
    EXPECT_EQ(freenumber(NumberedName{"", ".msg"}, 1, PACKET_NUMBER_LIMIT), 4);
    // Both parts of the name match in any case, so GV1.pkt takes number 1 for "gv" and ".PKT".
    EXPECT_EQ(freenumber(NumberedName{"gv", ".PKT"}, 1, PACKET_NUMBER_LIMIT), 2);
}

TEST(FreeNumber, LimitsOfTheTwoNames) {
    EXPECT_EQ(FIRST_MESSAGE_NUMBER, 2);
    // Two below 99,999,999, in line with a search that gives at most its limit less 2.
    EXPECT_EQ(LAST_MESSAGE_NUMBER, 99'999'997);
    EXPECT_EQ(PACKET_NUMBER_LIMIT, 999'999);
}

TEST_F(NetmailTest, NumbersFollowThousandsOfMessages) {
    // Empty files will do, as only the names decide the number. The two announcements become 3001
    // and 3002.
    for (int n = 1; n <= 3000; ++n)
        dir.write("NetMail/" + std::to_string(n) + ".msg", "");
    announce("");
    announce("");
    EXPECT_TRUE(dir.exists("NetMail/3002.msg"));
}

} // namespace
