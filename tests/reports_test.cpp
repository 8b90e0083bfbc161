/*
 * Checks the text of the program's report files, byte for byte, and what is told when a report
 * cannot be created or written. A test builds a ReportRun, opens a report, may add an area header,
 * closes it and then reads the file back. Closing has to come before reading, and its result tells
 * whether the report is usable: 0 if so, 1 if not. The footer and the sums of file sizes are
 * tested on their own. Expected texts are written with plain line feeds and go through crlf()
 * before they are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "driver/run.h"
#include "process/reports.h"
#include "support/crlf.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace {

const std::string SEPARATOR = std::string(78, '-') + "\n";

// Starts with the ticks moved, not deleted, and with no announcing per area, so a test changes
// just the setting it is about. The clock is fixed, so a run does not depend on the day.
struct ReportRun : TestRun {
    ReportRun() : TestRun(DateTime{2024, 3, 5, 9, 7, 3}) {
        set(TICKDEST, "C:\\Files\\Tick\\");
        set(UNKNOWNAREA, "C:\\Files\\Pending\\");
        set(DUPES, "C:\\Files\\Dupes\\");
        set(BADTICKS, "C:\\Files\\BadTick\\");
        set(DELETETICK, "N");
        set(ANNOUNCEPERAREA, "N");
        set(PAUSE, "N");
        set(LOG, "N");
    }
    void set(int slot, const std::string &value) { run.settings.set(slot, value); }
};

// The stream is a pointer to a member and open a plain function pointer, so the table can be built
// before there is a Reports object; the test applies both to the one of its own run.
struct HeaderCase {
    const char *name;
    void (*open)(Reports &);
    FileWriter Reports::*stream;
    const char *file;
    const char *deletetick;
    std::string expected;
};

class FileHeaders : public testing::TestWithParam<HeaderCase> {};

// The count is set to 7 first, so the 0 after opening shows that opening resets it. A report that
// opens and closes well puts nothing on the terminal.
TEST_P(FileHeaders, WrittenWhenOpened) {
    const HeaderCase &c = GetParam();
    ReportRun r;
    r.set(DELETETICK, c.deletetick);
    r.run.reports.numbermsg = 7;
    c.open(r.run.reports);
    EXPECT_EQ(r.run.reports.numbermsg, 0);
    EXPECT_TRUE((r.run.reports.*c.stream).isopen());
    EXPECT_EQ(closereport(r.run.reports, r.run.reports.*c.stream), 0);
    EXPECT_EQ(r.dir.read(c.file), crlf(c.expected));
    EXPECT_TRUE(r.terminal.texts.empty());
}

// The small y shows that DELETETICK counts in either case; it drops the line about the tick
// directory from the known report. The unknown report names its directory even with Y. Dupes and
// Bad end in a separator, while the other two get theirs with each area header. gtest needs the
// case names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Reports, FileHeaders,
    testing::Values(
        HeaderCase{"KnownMovesTicks", openknownstream, &Reports::knownstream, "KNOWN.$GV", "N",
                   "Today Garvelin processed the following files which areas are defined.\n"
                   "\n"
                   "All tick files are moved to the directory : C:\\Files\\Tick\\\n"},
        HeaderCase{"KnownDeletesTicks", openknownstream, &Reports::knownstream, "KNOWN.$GV", "y",
                   "Today Garvelin processed the following files which areas are defined.\n"
                   "\n"},
        HeaderCase{"Unknown", openunknownstream, &Reports::unknownstream, "UNKNOWN.$GV", "Y",
                   "Today Garvelin processed the following files which areas are undefined.\n"
                   "It is a good idea to run Garvelin again after defining these areas.\n"
                   "\n"
                   "All files are moved to the directory : C:\\Files\\Pending\\\n"},
        HeaderCase{"Dupes", opendupestream, &Reports::dupestream, "DUPES.$GV", "N",
                   "Today Garvelin processed the following Dupe tick files.\n"
                   "A dupe means that you received more tick files concerning the same file.\n"
                   "\n"
                   "All Tick File(s) are moved to the directory : C:\\Files\\Dupes\\\n" +
                       SEPARATOR},
        HeaderCase{"Bad", openbadstream, &Reports::badstream, "BAD.$GV", "N",
                   "Today Garvelin processed the following Bad files.\n"
                   "A -1 means that the information couldn't be retrieved.\n"
                   "\n"
                   ">All File(s) are moved to the directory : C:\\Files\\BadTick\\\n" +
                       SEPARATOR}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

// The blank line before the area belongs to its header, not to the opening text. Announcing per
// area leaves out the description line and nothing else.
TEST(AreaHeaders, KnownShowsDescriptionUnlessAnnouncedPerArea) {
    for (const char *perarea : {"N", "Y"}) {
        SCOPED_TRACE(perarea);
        ReportRun r;
        r.set(ANNOUNCEPERAREA, perarea);
        const Area news{"C:\\Files\\News\\", "News of the net", ""};
        openknownstream(r.run.reports);
        writeheaderknown(r.run.reports, "FIDO_NEWS", news);
        closereport(r.run.reports, r.run.reports.knownstream);
        std::string expected =
            "Today Garvelin processed the following files which areas are defined.\n"
            "\n"
            "All tick files are moved to the directory : C:\\Files\\Tick\\\n"
            "\n"
            "> Area        : FIDO_NEWS\n";
        if (perarea[0] == 'N')
            expected += "> Description : News of the net\n";
        expected += "> Directory   : C:\\Files\\News\\\n" + SEPARATOR;
        EXPECT_EQ(r.dir.read("KNOWN.$GV"), crlf(expected));
    }
}

// The line is 9 + 7 characters for the area, 35 blanks and 27 for the description, 78 in all, as
// wide as SEPARATOR.
TEST(AreaHeaders, UnknownIsOneLineOf78Columns) {
    ReportRun r;
    openunknownstream(r.run.reports);
    writeheaderunknown(r.run.reports, "NEWAREA");
    closereport(r.run.reports, r.run.reports.unknownstream);
    std::string expected =
        "Today Garvelin processed the following files which areas are undefined.\n"
        "It is a good idea to run Garvelin again after defining these areas.\n"
        "\n"
        "All files are moved to the directory : C:\\Files\\Pending\\\n"
        "\n"
        "> Area : NEWAREA" +
        std::string(35, ' ') + "Description : Bugger knows.\n" + SEPARATOR;
    EXPECT_EQ(r.dir.read("UNKNOWN.$GV"), crlf(expected));
}

// The size is printed as it comes: -1 is not hidden, and 6000000000 does not fit in 32 bits, so
// the number has to stay 64 bits wide. The file is opened by its bare name but read through r.dir,
// so r is built first.
TEST(Footer, SeparatorAndTotal) {
    struct Case {
        std::int64_t size;
        std::string line;
    };
    for (const Case &c : {Case{0, "> Total bytes of announced files : 0\n"},
                          Case{-1, "> Total bytes of announced files : -1\n"},
                          Case{6000000000, "> Total bytes of announced files : 6000000000\n"}}) {
        ReportRun r;
        FileWriter stream;
        ASSERT_TRUE(stream.open("FOOT.TXT", WriteMode::truncate, true));
        footer(c.size, stream);
        stream.close();
        EXPECT_EQ(r.dir.read("FOOT.TXT"), crlf(SEPARATOR + "\n" + c.line));
    }
}

// A directory that already has the report's name makes the opening fail. The count is reset all
// the same, and closing a stream that never opened gives 1 and does not remove what stands there.
TEST(Reports, ReportThatCannotBeCreatedIsReportedAndLeftAlone) {
    ReportRun r;
    std::filesystem::create_directory(r.dir.host("BAD.$GV"));
    r.run.reports.numbermsg = 3;
    openbadstream(r.run.reports);
    EXPECT_EQ(r.run.reports.numbermsg, 0);
    EXPECT_FALSE(r.run.reports.badstream.isopen());
    ASSERT_EQ(r.terminal.texts.size(), 1u);
    EXPECT_EQ(r.terminal.texts[0], "\nCannot create report file BAD.$GV.");
    EXPECT_EQ(closereport(r.run.reports, r.run.reports.badstream), 1);
    EXPECT_TRUE(std::filesystem::is_directory(r.dir.host("BAD.$GV")));
}

// A report whose writes fail (the disk is full) is told and not announced.
TEST(Reports, ReportThatCannotBeWrittenIsToldAndNotAnnounced) {
    // On Linux /dev/full can be opened, but writes to it fail as on a full disk. So the opening
    // succeeds, and the failure has to be told once by the time the report is closed.
    ReportRun r;
    std::filesystem::create_symlink("/dev/full", r.dir.host("KNOWN.$GV"));
    openknownstream(r.run.reports);
    ASSERT_TRUE(r.run.reports.knownstream.isopen());
    EXPECT_EQ(closereport(r.run.reports, r.run.reports.knownstream), 1);
    ASSERT_EQ(r.terminal.texts.size(), 1u);
    EXPECT_EQ(r.terminal.texts[0], "\nCould not write report file KNOWN.$GV.");
}

// The old text is far longer than the new, so without emptying the file its tail would keep the
// size at 5000.
TEST(Reports, OpeningEmptiesAnOldReport) {
    ReportRun r;
    r.dir.write("DUPES.$GV", std::string(5000, 'x'));
    opendupestream(r.run.reports);
    closereport(r.run.reports, r.run.reports.dupestream);
    EXPECT_EQ(r.dir.read("DUPES.$GV").substr(0, 8), "Today Ga");
    EXPECT_LT(r.dir.read("DUPES.$GV").size(), 400u);
}

// Signed overflow is undefined in C++, so a sum past either end has to be held at the limit: MAX -
// 5 + 10 gives MAX, and MIN + 1 - 2 gives MIN. A size of -1 is added like any other number, so 100
// becomes 99, and MAX can still go down again.
TEST(Totals, SumsHoldAtTheLimits) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t a, b, sum;
    };
    for (const Case &c : {Case{100, 250, 350}, Case{100, -1, 99}, Case{MAX - 5, 10, MAX},
                          Case{MAX, MAX, MAX}, Case{MIN + 1, -2, MIN}, Case{MAX, -1, MAX - 1}}) {
        EXPECT_EQ(addsaturating(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}

} // namespace
