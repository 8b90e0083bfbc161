// The journal's lines and how a journal is read back: what an interrupted run left is kept,
// what cannot be read is told by its line number, and a replacement named before its rename
// counts as put in place exactly when it is gone.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "journal/line.h"
#include "journal/numberedflags.h"
#include "journal/records.h"

namespace {

TEST(JournalLine, FieldsComeBackAsWritten) {
    const std::vector<std::vector<std::string>> cases = {
        {"S", "1"},
        {"V", "7", "-1", "-1", "", ""},
        {"I", "a\tb", "back\\slash", "cr\rlf\n", std::string("nul\0z", 5), "\x1A\x7F", "\xB3\xC4"},
        {""},
    };
    for (const auto &fields : cases) {
        std::string line = encodejournalline(fields);
        ASSERT_EQ(line.back(), '\n');
        // One line: no line feed, carriage return or tab inside a field reaches the file.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        std::optional<std::vector<std::string>> back =
            decodejournalline(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back.has_value()) << line;
        EXPECT_EQ(*back, fields);
    }
}

// The bytes of a line: each field and a tab, a control byte, DEL or "\" as "\" and two lower-case
// hex digits (other bytes as they are), and the FNV-1a sum of the line before it in eight of them.
TEST(JournalLine, BytesOfALine) {
    EXPECT_EQ(encodejournalline({"I", "C:\\A", "\t", "\xB3"}),
              "I\tC:\\5cA\t\\09\t\xB3\tb2523eb6\n");
}

TEST(JournalLine, EditedOrCutLinesAreRefused) {
    std::string line = encodejournalline({"V", "7", "1234", "Oct- 5-1996", "2:280/1", "Diff"});
    line.pop_back();
    std::string edited = line;
    edited[edited.find("1234")] = '9';
    const std::vector<std::string> refused = {
        edited,                            // a figure changed by hand
        line.substr(0, line.size() - 3),   // cut inside the check sum
        line.substr(0, line.find("Diff")), // cut inside a field
        "",                                // nothing
        "V\t7\t00000000",                  // a made-up check sum
    };
    for (const std::string &text : refused)
        EXPECT_FALSE(decodejournalline(text).has_value()) << text;
}

JournalRecord knownrecord(long id) {
    JournalRecord r;
    r.id = id;
    r.kind = RecordKind::known;
    r.announce = true;
    r.tickfilename = "ND000001.TIC";
    r.filename = "NODEDIFF.A12";
    r.areaname = "NODEDIFF";
    r.tickorigin = "C:\\In\\ND000001.TIC";
    r.tickdestination = "C:\\Tick\\ND000001.TIC";
    r.fileorigin = "C:\\In\\NODEDIFF.A12";
    r.filedestination = "C:\\Files\\Nodediff\\NODEDIFF.A12";
    r.area.destination = "C:\\Files\\Nodediff\\";
    r.area.description = "Nodelist differences";
    r.area.allfiles = "C:\\Files\\ALLFILES.LST";
    return r;
}

JournalRecord withvalues(JournalRecord r) {
    r.hasvalues = true;
    r.values.size = 10;
    r.values.date = "Oct- 5-1996";
    r.values.origin = "2:280/1";
    r.values.description = "Weekly nodelist diff";
    return r;
}

JournalText read(const std::string &text, const std::set<std::string> &present = {}) {
    return readjournal(text, [&present](const std::string &path) { return present.count(path); });
}

TEST(JournalRead, RecordsKeepTheStepsDoneAndFinishedOnesGo) {
    JournalRecord r = withvalues(knownrecord(3));
    std::string lines = tickline(r) + valuesline(r) + markline('S', 3) + markline('T', 3);
    JournalText text = read(lines);
    ASSERT_EQ(text.records.size(), 1u);
    JournalRecord expected = r;
    expected.listed = expected.ticked = true;
    EXPECT_EQ(text.records.at(3), expected);
    EXPECT_TRUE(text.badlines.empty());
    EXPECT_EQ(text.nextid, 4);

    // Announced as well: finished, left out; its number is not given out again.
    JournalText finished = read(lines + markline('M', 3));
    EXPECT_TRUE(finished.records.empty());
    EXPECT_EQ(finished.nextid, 4);
    // Dropped: the tick is handled anew.
    EXPECT_TRUE(read(tickline(r) + markline('X', 3)).records.empty());
    // A record's lines as the compacted journal holds them read back the same.
    EXPECT_EQ(read(recordlines(expected)).records.at(3), expected);
}

// A record carries the tick's origin and description from the start, for an entry made after
// its tick file has gone; a record without them, as an earlier version wrote it, still reads.
TEST(JournalRead, RecordsCarryTheTicksOwnValues) {
    JournalRecord r = knownrecord(4);
    r.values.origin = "2:280/1";
    r.values.description = "Weekly nodelist diff";
    EXPECT_EQ(read(tickline(r)).records.at(4), r);

    std::string line = tickline(r);
    std::vector<std::string> fields = *decodejournalline(line.substr(0, line.size() - 1));
    fields.resize(fields.size() - 2);
    JournalText text = read(encodejournalline(fields));
    EXPECT_TRUE(text.badlines.empty());
    EXPECT_EQ(text.records.at(4), knownrecord(4));
}

// A file that replaces several older ones: each is told before it goes, and the values line
// and the compacted journal carry them all, in order.
TEST(JournalRead, EveryOlderFileReplacedIsKept) {
    JournalRecord r = knownrecord(2);
    JournalText told =
        read(tickline(r) + replacingline(2, "NODEDIFF.A05") + replacingline(2, "NODEDIFF.A12"));
    const std::vector<std::string> older = {"NODEDIFF.A05", "NODEDIFF.A12"};
    EXPECT_EQ(told.records.at(2).values.replaced, older);
    EXPECT_EQ(read(recordlines(told.records.at(2))).records.at(2), told.records.at(2));

    r = withvalues(r);
    r.values.replaced = older;
    EXPECT_EQ(read(tickline(r) + valuesline(r)).records.at(2), r);
    r.values.replaced.clear();
    EXPECT_EQ(read(tickline(r) + valuesline(r)).records.at(2), r);
}

TEST(JournalRead, ReplacementsCountAsPutInPlaceWhenGone) {
    JournalRecord r = withvalues(knownrecord(1));
    const std::string list = "C:\\Files\\.gv9-1", message = "C:\\Mail\\.gv9-2";
    std::string base = tickline(r) + valuesline(r) + markline('T', 1);
    struct Case {
        const char *what;
        std::string lines;
        std::set<std::string> present;
        bool listed, announced;
    };
    const Case cases[] = {
        {"list renamed", base + listingline(1, list), {}, true, false},
        {"list not renamed", base + listingline(1, list), {list}, false, false},
        {"list rename failed", base + listingline(1, list) + withdrawnline(list), {}, false, false},
        {"message named", base + publishingline(message, {1}), {}, false, true},
        {"message not named", base + publishingline(message, {1}), {message}, false, false},
        {"message withdrawn",
         base + publishingline(message, {1}) + withdrawnline(message),
         {},
         false,
         false},
    };
    for (const Case &c : cases) {
        JournalText text = read(c.lines, c.present);
        ASSERT_EQ(text.records.size(), 1u) << c.what;
        EXPECT_EQ(text.records.at(1).listed, c.listed) << c.what;
        EXPECT_EQ(text.records.at(1).announced, c.announced) << c.what;
        EXPECT_TRUE(text.records.at(1).listing.empty()) << c.what;
    }
}

TEST(JournalRead, GarbledLinesAreToldAndTheRestIsUsed) {
    JournalRecord first = withvalues(knownrecord(1)), second = knownrecord(2);
    second.tickfilename = "ND000002.TIC";
    std::string edited = valuesline(second);
    edited[edited.find("\t-1\t") + 1] = '7';
    std::string cut = markline('T', 1);
    std::string text = tickline(first) + "hand-written note\n" + valuesline(first) +
                       tickline(second) + edited + markline('S', 9) + tickline(first) +
                       cut.substr(0, cut.size() - 4);
    JournalText read = readjournal(text, [](const std::string &) { return false; });
    // The note, the edited values, a mark of a record that does not exist, a second record
    // under a number in use, the line cut short.
    EXPECT_EQ(read.badlines, (std::vector<int>{2, 5, 6, 7, 8}));
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records.at(1), first);
    EXPECT_EQ(read.records.at(2), second);
}

TEST(JournalRead, ListingEntriesCountAsConvertedWhenTheirTickFilesExist) {
    const std::string listing = "C:\\In\\FILE_ID.LST", grvl = "C:\\In\\GRVL0001.TIC";
    ListingConversion stamp{28, 844516800000000000, {}};
    ListingConversion changed{29, 844516800000000000, {}};
    struct Case {
        const char *what;
        std::string lines;
        std::set<std::string> present;
        std::set<int> converted; // none: no conversion is kept
    };
    const Case cases[] = {
        {"named", convertingline(listing, stamp, 0, grvl), {listing, grvl}, {0}},
        {"killed before the name", convertingline(listing, stamp, 0, grvl), {listing}, {}},
        {"known to be named",
         convertingline(listing, stamp, 0, grvl) + convertingline(listing, stamp, 0, "") +
             convertingline(listing, stamp, 2, ""),
         {listing},
         {0, 2}},
        {"the listing removed", convertingline(listing, stamp, 0, ""), {}, {}},
        {"removal written",
         convertingline(listing, stamp, 0, "") + convertedline(listing),
         {listing},
         {}},
        {"a new listing of that name",
         convertingline(listing, stamp, 0, "") + convertingline(listing, changed, 1, ""),
         {listing},
         {1}},
    };
    for (const Case &c : cases) {
        JournalText text = read(c.lines, c.present);
        EXPECT_TRUE(text.badlines.empty()) << c.what;
        if (c.converted.empty()) {
            EXPECT_TRUE(text.conversions.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(text.conversions.size(), 1u) << c.what;
        EXPECT_EQ(text.conversions.at(listing).converted, c.converted) << c.what;
    }
}

// A tick file made from a listing is told with the identity it had when named; the last line
// for a path counts. A line that does not carry exactly that is refused.
TEST(JournalRead, OwnTickFilesComeBackWithTheirIdentity) {
    const std::string grvl = "C:\\In\\GRVL0001.TIC";
    const OwnTick made{2049, 18446744073709551615ull, 78, 1766398272123456789};
    const OwnTick remade{2049, 17, 80, 1766398273000000000};
    JournalText text = read(owntickline(grvl, made) + owntickline("C:\\In\\GRVL0002.TIC", made) +
                            owntickline(grvl, remade));
    EXPECT_TRUE(text.badlines.empty());
    EXPECT_EQ(text.ownticks,
              (std::map<std::string, OwnTick>{{grvl, remade}, {"C:\\In\\GRVL0002.TIC", made}}));

    const std::vector<std::vector<std::string>> refused = {
        {"G", grvl, "2049", "17", "80"},                        // a field missing
        {"G", grvl, "2049", "17", "80", "1", ""},               // one too many
        {"G", "", "2049", "17", "80", "1"},                     // no path
        {"G", grvl, "-1", "17", "80", "1"},                     // a device below zero
        {"G", grvl, "2049", "017", "80", "1"},                  // a leading zero
        {"G", grvl, "2049", "18446744073709551616", "80", "1"}, // past 64 bits
        {"G", grvl, "2049", "17", "eighty", "1"},               // not a number
    };
    for (const std::vector<std::string> &fields : refused) {
        JournalText garbled = read(encodejournalline(fields));
        EXPECT_EQ(garbled.badlines, std::vector<int>{1}) << fields[3];
        EXPECT_TRUE(garbled.ownticks.empty());
    }
}

} // namespace

// The numbers kept with their flags, whatever order they come in and however many are let go.
TEST(NumberedFlags, KeepsEachNumberWithItsFlag) {
    NumberedFlags flags;
    EXPECT_TRUE(flags.empty());
    flags.keep(7, true);
    flags.keep(9, false);
    flags.keep(4, false); // below the first kept
    flags.keep(9, true);  // kept again with another flag
    EXPECT_EQ(flags.find(7), std::optional<bool>(true));
    EXPECT_EQ(flags.find(9), std::optional<bool>(true));
    EXPECT_EQ(flags.find(4), std::optional<bool>(false));
    for (long other : {3L, 5L, 8L, 10L, -1L})
        EXPECT_EQ(flags.find(other), std::nullopt) << other;
    EXPECT_TRUE(flags.erase(7));
    EXPECT_FALSE(flags.erase(7));
    EXPECT_FALSE(flags.erase(100));
    EXPECT_EQ(flags.find(7), std::nullopt);
    EXPECT_TRUE(flags.erase(4));
    EXPECT_FALSE(flags.empty());
    EXPECT_TRUE(flags.erase(9));
    EXPECT_TRUE(flags.empty());
    flags.keep(2, false); // a fresh start after all were let go
    EXPECT_EQ(flags.find(2), std::optional<bool>(false));
}
