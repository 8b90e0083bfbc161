/*
 * Compares the bytes that writedescription produces for a file list entry with text written out by
 * hand. Each test fills an EntryRun with a name and values, and its entry() writes them to a real
 * file and reads that file back. An entry begins with a head of 33 columns; the description
 * follows in lines of about 44 columns, and continuation lines are indented by 33 blanks to stand
 * under it. The wrapping cases are data rows fed to one parameterised test, while the head and
 * repeated calls have tests of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "filelist/description.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace {

const std::string BLANKS33(33, ' ');
// The head of FILE.ZIP, 1234 bytes, Jun-17-1996: 12 + 8 + 12 columns and one blank.
const std::string HEAD = "FILE.ZIP        1234 Jun-17-1996 ";

// n must not be negative: the cast would turn it into a huge length, and the std::string
// constructor would throw.
std::string letters(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

struct EntryRun : TestRun {
    std::string filename = "FILE.ZIP";
    EntryValues values{1234, "Jun-17-1996", "", "", {}};

    // The bytes writedescription writes for the file (untranslated, so line feeds stay LF).
    std::string entry(int calls = 1) {
        // The checks here are EXPECT and not ASSERT because a function that returns a value cannot
        // use ASSERT. The file is opened with truncate, so a second entry() in one test starts
        // from an empty file, while the calls within one entry() follow each other in it.
        FileWriter out;
        EXPECT_TRUE(out.open("entry.txt", WriteMode::truncate, false));
        for (int i = 0; i < calls; ++i)
            writedescription(out, filename, values);
        // Closed before the read, so that text still buffered in the writer is in the file.
        EXPECT_TRUE(out.close());
        return dir.read("entry.txt");
    }
};

struct WrapCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its instantiation.
    const char *name;
    std::string description;
    std::string expected; // after the head
};

class DescriptionWrap : public ::testing::TestWithParam<WrapCase> {};

// The head is the same for all cases because only the description is changed; a difference in the
// result therefore comes from the wrapping.
TEST_P(DescriptionWrap, WritesHeadAndWrappedDescription) {
    EntryRun r;
    r.values.description = GetParam().description;
    EXPECT_EQ(r.entry(), HEAD + GetParam().expected);
}

const std::string HUNDRED = [] {
    std::string s;
    // The alphabet repeats, so a letter lost or doubled at a break shows. The 44-letter pieces
    // begin with a, s (44 - 26 = 18) and k (88 - 78 = 10).
    for (int i = 0; i < 100; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Layout, DescriptionWrap,
    ::testing::Values(
        WrapCase{"Short", "A short one.", "A short one.\n"},
        WrapCase{"ElevenFourLetterWords", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk",
                 "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii\n" + BLANKS33 + "jjjj kkkk\n"},
        WrapCase{"EightWordsThenTenLetters", "aaaa bbbb cccc dddd eeee ffff gggg hhhh tenletters",
                 "aaaa bbbb cccc dddd eeee ffff gggg hhhh \n" + BLANKS33 + "tenletters\n"},
        WrapCase{"HundredLettersBroken", HUNDRED,
                 HUNDRED.substr(0, 44) + "\n" + BLANKS33 + HUNDRED.substr(44, 44) + "\n" +
                     BLANKS33 + HUNDRED.substr(88) + "\n"},
        WrapCase{"CarriedWordGivesFortyFiveColumns",
                 letters('a', 39) + " " + letters('b', 6) + " " + letters('c', 38) + " " +
                     letters('d', 2),
                 letters('a', 39) + " \n" + BLANKS33 + letters('b', 6) + " " + letters('c', 38) +
                     "\n" + BLANKS33 + "dd\n"},
        WrapCase{"LeadingBlanksDropped", "   Three blanks first.", "Three blanks first.\n"},
        WrapCase{"InnerBlankRunsKept", "two  blanks", "two  blanks\n"},
        WrapCase{"LastWordEndingInColumn44Moves", "aaaa bbbb cccc dddd eeee ffff gggg hhhh bbbb",
                 "aaaa bbbb cccc dddd eeee ffff gggg hhhh \n" + BLANKS33 + "bbbb\n"},
        WrapCase{"WordOf44LettersStaysWithBlankLineAfter", letters('w', 44),
                 letters('w', 44) + "\n" + BLANKS33 + "\n"},
        WrapCase{"FinalLineFeedNotDoubled", "Ends in a line feed.\n", "Ends in a line feed.\n"},
        WrapCase{"PercentIsPlainText", "100%s %d%% done", "100%s %d%% done\n"},
        // 1023 characters without a line feed keep the last one: 23 lines of 44 and 11.
        WrapCase{"LongestDescriptionKeepsLastCharacter", letters('x', 1022) + "y",
                 [] {
                     std::string s = letters('x', 44);
                     // Starts at 1 because the first line, which has no indent, is already in s:
                     // 22 more make 23 lines, or 1012 characters, and 10 + 1 remain.
                     for (int i = 1; i < 23; ++i)
                         s += "\n" + BLANKS33 + letters('x', 44);
                     return s + "\n" + BLANKS33 + letters('x', 10) + "y\n";
                 }()}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

// A description of several lines (Ldesc lines, a FILE_ID.DIZ): each line begins a line of the
// entry under the description column and keeps its indent; long lines wrap as a single line
// does.
INSTANTIATE_TEST_SUITE_P(
    SeveralLines, DescriptionWrap,
    ::testing::Values(
        WrapCase{"TwoLines", "First line\nsecond line",
                 "First line\n" + BLANKS33 + "second line\n"},
        WrapCase{"EmptyLineStaysAsBlanks", "One\n\nTwo",
                 "One\n" + BLANKS33 + "\n" + BLANKS33 + "Two\n"},
        WrapCase{"IndentsKeptOnEveryLine", "  Tools:\n - one\n   - sub",
                 "  Tools:\n" + BLANKS33 + " - one\n" + BLANKS33 + "   - sub\n"},
        WrapCase{"LongLineWrapsInTheColumns",
                 "Title\naaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk",
                 "Title\n" + BLANKS33 + "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii\n" +
                     BLANKS33 + "jjjj kkkk\n"},
        WrapCase{"IndentedLongLineContinuesWithoutIndent",
                 "x\n  aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj",
                 "x\n" + BLANKS33 + "  aaaa bbbb cccc dddd eeee ffff gggg hhhh \n" + BLANKS33 +
                     "iiii jjjj\n"},
        WrapCase{"WordOf44LettersThenALine", letters('w', 44) + "\nnext",
                 letters('w', 44) + "\n" + BLANKS33 + "\n" + BLANKS33 + "next\n"},
        WrapCase{"FinalLineFeedEndsTheLastLine", "One\nTwo\n", "One\n" + BLANKS33 + "Two\n"}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

// The size is the number -1 and the date is the text "-1"; both are aligned to the right, in 8 and
// 12 columns.
TEST(DescriptionHead, ValuesNotObtainedShowMinusOne) {
    EntryRun r;
    r.values.size = -1;
    r.values.date = "-1";
    r.values.description = "Bad.";
    EXPECT_EQ(r.entry(), "FILE.ZIP          -1          -1 Bad.\n");
}

// Name and size fill their 12 + 8 columns exactly, so no blank parts them. The date has 11
// characters, which leaves one blank before it.
TEST(DescriptionHead, TwelveCharacterNameRunsIntoEightDigitSize) {
    EntryRun r;
    r.filename = "ABCDEFGH.ZIP";
    r.values.size = 12345678;
    r.values.date = "Oct- 5-1996";
    r.values.description = "Big.";
    EXPECT_EQ(r.entry(), "ABCDEFGH.ZIP12345678 Oct- 5-1996 Big.\n");
}

// 5000000000 is above 2^32 (4294967296), and its ten digits overrun the 8 columns and push the
// rest two to the right instead of being cut. The percent signs would be taken as conversions if
// the name were ever used as a format.
TEST(DescriptionHead, SizeBeyondThirtyTwoBitsAndPercentInName) {
    EntryRun r;
    r.filename = "%s%n.ZIP";
    r.values.size = 5000000000;
    r.values.description = "Huge.";
    EXPECT_EQ(r.entry(), "%s%n.ZIP    5000000000 Jun-17-1996 Huge.\n");
}

// Both calls get the same values object, so a line feed left in the description by the first would
// show as an extra one in the second entry.
TEST(DescriptionSideEffect, LineFeedAppendedOnceAndSecondCallWritesSameEntry) {
    EntryRun r;
    r.values.description = "Twice.";
    EXPECT_EQ(r.entry(2), HEAD + "Twice.\n" + HEAD + "Twice.\n");
}

} // namespace
