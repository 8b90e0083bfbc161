/*
 * Feeds small configuration texts to readconfigfile and compares the stored settings, the texts
 * shown and the way the run ended. Most tests go through ConfigRun, which writes Garvelin.cfg into
 * a temporary directory, reads it and turns a thrown RunEnded into a plain number. The
 * table-driven suites run one line-handling rule per case, while the single tests look at the
 * parsed address, the report limit, the defaults and the missing file. The helpers validkeyword,
 * switchon and scandir are also called directly. Each case needs a fresh run, because the expected
 * values often include defaults that an earlier read could have replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configfile.h"
#include "config/scandir.h"
#include "driver/run.h"
#include "platform/runended.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace {

// One reader run with its own directory, terminal and settings. After a refused line the object
// can still be inspected, so a case can check both the exit code and what was stored before the
// refusal.
struct ConfigRun : TestRun {
    int exitcode = -1; // -1: readconfigfile returned

    // May be called again on the same object: the settings of the first read then stay as the
    // starting point of the second. exitcode is not reset, so after a refused read it keeps its
    // number even if a later read returns normally.
    void read(const std::string &config) {
        dir.write("Garvelin.cfg", config);
        try {
            // Settings are stored line by line and survive the throw. With "PAUSE Y\n   " the
            // second line ends the run with code 1, yet PAUSE already holds "Y".
            readconfigfile(run.settings, run.disk, run.console);
        } catch (const RunEnded &ended) {
            exitcode = ended.code;
        }
    }
    const std::string &value(int slot) const { return run.setting(slot); }
};

// Texts shown by the configuration reader besides its opening line.
std::vector<std::string> messagesafterreading(const RecordingTerminal &terminal) {
    std::vector<std::string> texts;
    // rfind with position 0 tests for a prefix. Reading creates the message directory and reports
    // it, so without this filter every successful case would have to list those texts. A failed
    // creation begins with "\nUnable" and is therefore kept.
    for (const std::string &text : terminal.texts)
        if (text != "\nReading Garvelin configuration file." && text.rfind("\nDirectory ", 0) != 0)
            texts.push_back(text);
    return texts;
}

// One configuration text and everything reading it must lead to. The texts are compared exactly
// and in order, so an empty messages list means that nothing besides the filtered texts was shown.
struct LineCase {
    const char *name;
    std::string config;
    // 0 is the number validkeyword returns for a word it does not know, so it stands here for "no
    // setting to check".
    int slot;
    std::string expected; // value after reading (directory settings with their backslash)
    std::vector<std::string> messages;
    int exitcode;
};

// Shown for a line that does not divide into a keyword and a value, such as "LOG" alone or a quote
// left open. It is normally followed by the line number and exit code 1. A last line like "PAUSE
// Y" without a line end gives this text alone: its value is not stored and reading still finishes
// with -1.
const std::string UNKNOWN = "\nError in configfile, unknown keyword!";

class ConfigLines : public testing::TestWithParam<LineCase> {};

// Runs for the cases of all three suites that are instantiated from ConfigLines below.
TEST_P(ConfigLines, StoreOrRefuse) {
    const LineCase &c = GetParam();
    ConfigRun r;
    r.read(c.config);
    EXPECT_EQ(r.exitcode, c.exitcode);
    // Cases with an unknown keyword have no slot to look up; their expected field is left empty
    // and not compared.
    if (c.slot != 0) {
        EXPECT_EQ(r.value(c.slot), c.expected);
    }
    EXPECT_EQ(messagesafterreading(r.terminal), c.messages);
}

// The two sides of the length limit: 79 characters are stored, 80 are refused. For a directory the
// added separator counts too. 79 letters without a backslash would grow to 80 and are refused,
// while S79.substr(1) has 78 letters, and with its backslash makes 79 and is stored.
const std::string S79(79, 'a');
const std::string S80(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLines,
    testing::Values(
        LineCase{"LowerKeywordValueWithBackslash",
                 "inbound C:\\Mail\\In\\\n",
                 INBOUND,
                 "C:\\Mail\\In\\",
                 {},
                 -1},
        LineCase{"UpperKeywordValueWithout",
                 "INBOUND C:\\Mail\\In\n",
                 INBOUND,
                 "C:\\Mail\\In\\",
                 {},
                 -1},
        LineCase{"EmptyDirectoryIsRoot", "DUPES ;\n", DUPES, "\\", {}, -1},
        LineCase{
            "QuotedValueLosesBackslash", "SYSOP \"Ann Other\\\"\n", SYSOP, "Ann Other", {}, -1},
        LineCase{"QuotedKeepsBlanksAndSemicolon",
                 "SYSOP \"Ann  Other; Jr\" ; note\n",
                 SYSOP,
                 "Ann  Other; Jr",
                 {},
                 -1},
        LineCase{"UnquotedTakesFirstWord", "SYSOP Ann  Other; Jr\n", SYSOP, "Ann", {}, -1},
        LineCase{"SemicolonEndsUnquotedValue", "LOG Y;comment\n", LOG, "Y", {}, -1},
        LineCase{"SemicolonInKeyword", "LOG;\n", LOG, "N", {"\nError Linenumber 1"}, 1},
        LineCase{"KeywordAlone", "LOG\n", LOG, "N", {UNKNOWN, "\nError Linenumber 1"}, 1},
        LineCase{"KeywordBlankSemicolonIsEmpty", "LOG ;\n", LOG, "", {}, -1},
        LineCase{"IndentedKeyword", "   PAUSE Y\n", PAUSE, "Y", {}, -1},
        LineCase{"BlanksOnlyLineIgnored", "   \nPAUSE Y\n", PAUSE, "Y", {}, -1},
        LineCase{"BlanksOnlyLastLineFaulty",
                 "PAUSE Y\n   ",
                 PAUSE,
                 "Y",
                 {UNKNOWN, "\nError Linenumber 2"},
                 1},
        LineCase{"LastValueWithoutLineEndNotStored", "PAUSE y\nPAUSE Y", PAUSE, "y", {UNKNOWN}, -1},
        LineCase{"LastValueWithBlankStored", "PAUSE y\nPAUSE Y ", PAUSE, "Y", {}, -1},
        LineCase{"LastQuotedValueStored", "PAUSE y\nPAUSE \"Y\"", PAUSE, "Y", {}, -1},
        LineCase{"ValueOf79Stored", "SYSOP " + S79 + "\n", SYSOP, S79, {}, -1},
        LineCase{"ValueOf80Refused",
                 "\n\nSYSOP " + S80 + "\n",
                 SYSOP,
                 "Orvan Teklund Mariss.",
                 {"\nSize of value for keyword <SYSOP> over 80 bytes!", "\nError Linenumber 3"},
                 1},
        LineCase{"DirectoryOf79Refused",
                 "INBOUND " + S79 + "\n",
                 INBOUND,
                 "C:\\Binkley\\NetFile",
                 {"\nSize of value for keyword <INBOUND> over 80 bytes!", "\nError Linenumber 1"},
                 1},
        LineCase{"DirectoryOf79WithBackslashStored",
                 "INBOUND " + S79.substr(1) + "\\\n",
                 INBOUND,
                 S79.substr(1) + "\\",
                 {},
                 -1},
        LineCase{"TabAfterKeyword", "LOG\tY\n", LOG, "N", {UNKNOWN, "\nError Linenumber 1"}, 1},
        LineCase{"UnknownKeyword",
                 "; c\nLOGGING Y\n",
                 0,
                 "",
                 {"\nUnknown keyword LOGGING" + std::string(43, ' '), "\nError Linenumber 2"},
                 1},
        LineCase{"LongFirstWordCutTo24",
                 std::string(30, 'K') + " Y\n",
                 0,
                 "",
                 {"\nUnknown keyword " + std::string(24, 'K') + std::string(26, ' '),
                  "\nError Linenumber 1"},
                 1},
        LineCase{"UnclosedQuote",
                 "SYSOP \"Ann\n",
                 SYSOP,
                 "Orvan Teklund Mariss.",
                 {UNKNOWN, "\nError Linenumber 1"},
                 1},
        LineCase{"LastOccurrenceWins", "MAXNUMBER 5\nMAXNUMBER 7\n", MAXNUMBER, "7", {}, -1},
        LineCase{"CarriageReturnsDropped", "LOG Y\r\nPAUSE Y\r\n", PAUSE, "Y", {}, -1}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// A directory written the Linux way ("/" and no backslash) is ended with "/"; any other text
// keeps the DOS rule. Other settings are never completed.
INSTANTIATE_TEST_SUITE_P(
    DirectoryEnds, ConfigLines,
    testing::Values(
        LineCase{
            "LinuxDirectoryGetsSlash", "INBOUND /srv/fido/in\n", INBOUND, "/srv/fido/in/", {}, -1},
        LineCase{"LinuxDirectoryWithSlashKept",
                 "INBOUND /srv/fido/in/\n",
                 INBOUND,
                 "/srv/fido/in/",
                 {},
                 -1},
        LineCase{"RelativeLinuxDirectory", "DUPES files/dupes\n", DUPES, "files/dupes/", {}, -1},
        LineCase{"SlashAloneIsTheRoot", "DUPES /\n", DUPES, "/", {}, -1},
        LineCase{"TwoSlashesKept", "DUPES /srv//\n", DUPES, "/srv//", {}, -1},
        LineCase{"MixedSeparatorsAreDosStyle",
                 "DUPES C:/Files\\Dupes\n",
                 DUPES,
                 "C:/Files\\Dupes\\",
                 {},
                 -1},
        LineCase{"NoSeparatorIsDosStyle", "DUPES Dupes\n", DUPES, "Dupes\\", {}, -1},
        LineCase{"TwoBackslashesKept", "DUPES C:\\Dupes\\\\\n", DUPES, "C:\\Dupes\\\\", {}, -1},
        LineCase{"LinuxMessageBase",
                 "MESSAGEBASE /srv/fido/netmail\n",
                 MESSAGEBASE,
                 "/srv/fido/netmail/",
                 {},
                 -1},
        LineCase{"LinuxDirectoryOf79WithSlashStored",
                 "INBOUND /" + S79.substr(2) + "/\n",
                 INBOUND,
                 "/" + S79.substr(2) + "/",
                 {},
                 -1},
        LineCase{"LinuxDirectoryOf79Refused",
                 "INBOUND /" + S79.substr(1) + "\n",
                 INBOUND,
                 "C:\\Binkley\\NetFile",
                 {"\nSize of value for keyword <INBOUND> over 80 bytes!", "\nError Linenumber 1"},
                 1},
        LineCase{"LogFileIsNoDirectory",
                 "LOGFILE /var/log/garvelin.log\n",
                 LOGFILE,
                 "/var/log/garvelin.log",
                 {},
                 -1},
        LineCase{"AreaListIsNoDirectory",
                 "FILEAREADESC /etc/fileecho.cfg\n",
                 FILEAREADESC,
                 "/etc/fileecho.cfg",
                 {},
                 -1}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// PKTNAME keeps "GV" when the file does not mention it, and a given value is stored as written.
INSTANTIATE_TEST_SUITE_P(PacketNames, ConfigLines,
                         testing::Values(LineCase{"DefaultIsGv", "LOG Y\n", PKTNAME, "GV", {}, -1},
                                         LineCase{"Hex", "pktname HEX\n", PKTNAME, "HEX", {}, -1}),
                         [](const testing::TestParamInfo<LineCase> &info) {
                             // The result becomes part of the test's name, so case names must be
                             // unique within a suite and hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

TEST(Config, LongLineIsReadInPiecesWithTheirOwnNumbers) {
    ConfigRun r;
    // A comment of 300 characters: the first 255 are a comment, the other 45 a faulty line 2.
    r.read(";" + std::string(299, 'x') + "\n");
    // The second piece is 45 letters without a blank, so it is treated like a keyword that stands
    // alone. That gives the general text and not the one that quotes an unknown keyword.
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(messagesafterreading(r.terminal),
              (std::vector<std::string>{UNKNOWN, "\nError Linenumber 2"}));
}

// Shows the full set of defaults after a read that stores nothing, and the work done once the last
// line has been read.
TEST(Config, CommentsOnlyLeaveDefaultsAndFinishDirectories) {
    ConfigRun r;
    r.read("; only a comment\n\n;another\n");
    EXPECT_EQ(r.exitcode, -1);
    EXPECT_EQ(r.value(SYSOP), "Orvan Teklund Mariss.");
    // The default has no backslash at its end, as the refused INBOUND cases show. It is added only
    // when reading gets to the end of the file, so code that needs a complete directory must run
    // after readconfigfile has returned.
    EXPECT_EQ(r.value(INBOUND), "C:\\Binkley\\NetFile\\");
    EXPECT_EQ(r.value(DUPES), "C:\\Files\\Dupes\\");
    EXPECT_EQ(r.value(TICKDEST), "C:\\Files\\Tick\\");
    EXPECT_EQ(r.value(BADTICKS), "C:\\Files\\BadTick\\");
    EXPECT_EQ(r.value(UNKNOWNAREA), "C:\\Files\\Pending\\");
    EXPECT_EQ(r.value(MESSAGEBASE), "C:\\Binkley\\NetMail\\");
    // These two settings name files and are left without a separator at the end.
    EXPECT_EQ(r.value(LOGFILE), "C:\\Logs\\Garvelin.log");
    EXPECT_EQ(r.value(FILEAREADESC), "C:\\Garvelin\\FileEcho.cfg");
    // The numeric address also has a default, 1:1/1.1, which is kept when there is no ADDRESS
    // line.
    EXPECT_EQ(r.run.settings.zone, 1);
    EXPECT_EQ(r.run.settings.net, 1);
    EXPECT_EQ(r.run.settings.node, 1);
    EXPECT_EQ(r.run.settings.point, 1);
    EXPECT_EQ(r.run.settings.maxmsg, 20);
    // The message directory is created, outermost first; with LOG N the log's is not.
    EXPECT_EQ(r.terminal.texts, (std::vector<std::string>{
                                    "\nReading Garvelin configuration file.",
                                    "\nDirectory C:\\Binkley created.",
                                    "\nDirectory C:\\Binkley\\NetMail created.",
                                }));
    // Drive C: is mapped to the temporary directory, so C:\Binkley\NetMail appears there as
    // Binkley/NetMail.
    EXPECT_TRUE(r.dir.exists("Binkley/NetMail"));
    EXPECT_FALSE(r.dir.exists("Logs"));
}

// Without drive C: the path settings left at their DOS defaults name the same places under the
// working directory, the Linux way; a setting that is given, even as a DOS path, is kept.
TEST(Config, WithoutDriveCDefaultsAreUnderTheWorkingDirectory) {
    ConfigRun r;
    // The variable has to be gone before read is called, since the defaults are rewritten during
    // reading. With it set, the same defaults keep their DOS form, as the test above expects.
    unsetenv("GARVELIN_DRIVE_C");
    r.read("TICKDEST /srv/fido/ticks\nBADTICKS C:\\Bad\nLOG Y\n");
    EXPECT_EQ(r.exitcode, -1);
    // The default C:\Binkley\NetFile loses its drive, its backslashes turn into slashes, and it is
    // then ended with "/" like any other directory written the Linux way.
    EXPECT_EQ(r.value(INBOUND), "Binkley/NetFile/");
    EXPECT_EQ(r.value(UNKNOWNAREA), "Files/Pending/");
    EXPECT_EQ(r.value(DUPES), "Files/Dupes/");
    EXPECT_EQ(r.value(MESSAGEBASE), "Binkley/NetMail/");
    EXPECT_EQ(r.value(LOGFILE), "Logs/Garvelin.log");
    EXPECT_EQ(r.value(FILEAREADESC), "Garvelin/FileEcho.cfg");
    EXPECT_EQ(r.value(TICKDEST), "/srv/fido/ticks/");
    // This value was given in the file, so it is not moved under the working directory; it only
    // gets the ending that suits its own separators.
    EXPECT_EQ(r.value(BADTICKS), "C:\\Bad\\");
    // LOG Y adds the directory of the log file to those created, after the message directory.
    EXPECT_EQ(r.terminal.texts, (std::vector<std::string>{
                                    "\nReading Garvelin configuration file.",
                                    "\nDirectory Binkley created.",
                                    "\nDirectory Binkley/NetMail created.",
                                    "\nDirectory Logs created.",
                                }));
    EXPECT_TRUE(r.dir.exists("Binkley/NetMail"));
    EXPECT_TRUE(r.dir.exists("Logs"));
}

// No configuration file is written here, so ConfigRun, which always writes one, cannot be used.
TEST(Config, MissingFileEndsTheRun) {
    TempDir dir;
    FixedClock clock{DateTime{}};
    // The clock and the terminal are declared before the run that is built on them, so they
    // outlive it. The type is written ::Run because inside a test the plain name finds a member of
    // testing::Test.
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    int code = -1;
    try {
        readconfigfile(run.settings, run.disk, run.console);
    } catch (const RunEnded &ended) {
        code = ended.code;
    }
    EXPECT_EQ(code, 1);
    // The texts are compared without the filter, which also shows that the opening line does not
    // appear when the file cannot be opened.
    EXPECT_EQ(terminal.texts, (std::vector<std::string>{"\nCannot find or open file Garvelin.cfg.",
                                                        "\nExit with DOS-errorlevel 1."}));
}

// MAXNUMBER is read as a leading number. Text without one, an empty value and 0 all fall back to
// 20. "5x" counts as 5, and a negative number is raised to 1, so the limit is at least 1 in all of
// these cases.
TEST(Config, ReportLimit) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"MAXNUMBER 0\n", 20}, {"MAXNUMBER ;\n", 20}, {"MAXNUMBER x5\n", 20},
        {"MAXNUMBER 5\n", 5},  {"MAXNUMBER 5x\n", 5}, {"MAXNUMBER -3\n", 1},
    };
    for (const auto &[config, expected] : cases) {
        // A new run for each case keeps a limit from an earlier case from passing as the default.
        ConfigRun r;
        r.read(config);
        EXPECT_EQ(r.run.settings.maxmsg, expected) << config;
    }
}

// Parsing goes from left to right and stops at the first character that does not fit; the
// remaining parts become 0, not their defaults. "280/1234.5" has no colon, so 280 is taken as the
// zone and the rest stays 0. Parts wrap at 16 bits: node 70000 becomes 70000 - 65536 = 4464.
TEST(Config, Address) {
    struct Case {
        std::string address;
        int zone, net, node, point;
    };
    const Case cases[] = {
        {"2:280/1234.5", 2, 280, 1234, 5},
        {"2:280/1234", 2, 280, 1234, 0},
        {"2:280/1234.5x", 2, 280, 1234, 5},
        {"280/1234.5", 280, 0, 0, 0},
        {"1:1/1.1", 1, 1, 1, 1},
        {"2:280/70000.1", 2, 280, 70000 - 65536, 1},
        {"", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ConfigRun r;
        // The quotes give the empty address a value that can be stored. Its expected zeros differ
        // from the default 1:1/1.1, so the case would fail if the line were skipped.
        r.read("ADDRESS \"" + c.address + "\"\n");
        const Settings &s = r.run.settings;
        // Comparing all four numbers at once makes a failure show the whole address.
        EXPECT_EQ(std::vector<int>({s.zone, s.net, s.node, s.point}),
                  std::vector<int>({c.zone, c.net, c.node, c.point}))
            << c.address;
    }
}

// The beginning of a keyword is not enough: "PKTA" gives 0 although PKTAREA starts with it. Case
// is ignored.
TEST(Config, KeywordsMatchWhole) {
    EXPECT_EQ(validkeyword("sysop"), SYSOP);
    EXPECT_EQ(validkeyword("File_Id"), FILE_ID);
    EXPECT_EQ(validkeyword("PKTAREA"), PKTAREA);
    EXPECT_EQ(validkeyword("PKTA"), 0);
    EXPECT_EQ(validkeyword(""), 0);
}

// Only the first letter counts, in either case, and an empty text is off. The second argument is
// the letter that is looked for, 'Y' when it is left out, so "no" is on when asked for 'N'.
TEST(Config, SwitchConvention) {
    EXPECT_TRUE(switchon("Y"));
    EXPECT_TRUE(switchon("yes please"));
    EXPECT_FALSE(switchon(""));
    EXPECT_FALSE(switchon("N"));
    EXPECT_FALSE(switchon("X"));
    EXPECT_FALSE(switchon("X", 'N'));
    EXPECT_TRUE(switchon("no", 'N'));
}

// Everything up to the last backslash is taken as directories and the rest as a file name, which
// is not created. A path that ends in a backslash therefore has all its parts created.
TEST(Scandir, CreatesOutermostFirstAndReportsEachDirectory) {
    TempDir dir;
    FixedClock clock{DateTime{}};
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    // Writing this file makes the directory Files exist, so the reports below start at Area1.
    dir.write("Files/keep.txt", "");
    scandir(run.disk, run.console, "C:\\Files\\Area1\\Sub\\DOC.ZIP");
    EXPECT_EQ(terminal.texts, (std::vector<std::string>{
                                  "\nDirectory C:\\Files\\Area1 created.",
                                  "\nDirectory C:\\Files\\Area1\\Sub created.",
                              }));
    EXPECT_TRUE(dir.exists("Files/Area1/Sub"));
    EXPECT_FALSE(dir.exists("Files/Area1/Sub/DOC.ZIP"));

    // The terminal collects texts over all calls, so it is emptied before each new expectation.
    terminal.texts.clear();
    scandir(run.disk, run.console, "C:\\Mail\\Net\\");
    EXPECT_EQ(terminal.texts, (std::vector<std::string>{"\nDirectory C:\\Mail created.",
                                                        "\nDirectory C:\\Mail\\Net created."}));

    // Directories that already exist are not reported, and a text without a backslash names no
    // directory at all.
    terminal.texts.clear();
    scandir(run.disk, run.console, "C:\\Files\\Area1\\X.ZIP");
    scandir(run.disk, run.console, "C");
    EXPECT_TRUE(terminal.texts.empty());
}

// A failure does not end the walk: "Q:" is tried and reported first, then "Q:\In" is tried as
// well. For a drive that exists, the drive itself is not reported.
TEST(Scandir, MissingDriveFailsEveryLevel) {
    TempDir dir;
    FixedClock clock{DateTime{}};
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    scandir(run.disk, run.console, "Q:\\In\\A.ZIP");
    EXPECT_EQ(terminal.texts, (std::vector<std::string>{"\nUnable to create directory Q:.",
                                                        "\nUnable to create directory Q:\\In."}));
}

struct PasswordCase {
    const char *name;
    std::string config;
    std::vector<std::string> passwords; // "zone:net/node.point password", in order
    std::vector<std::string> messages;
    int exitcode;
};

// GoogleTest calls this to print the parameter; the name alone keeps long configuration texts out
// of the test output.
void PrintTo(const PasswordCase &c, std::ostream *out) {
    *out << c.name;
}

class TicPasswordLines : public testing::TestWithParam<PasswordCase> {};

// A TICPASSWORD line holds an address and a password; the password is kept only in the list
// of passwords, never in the settings table.
TEST_P(TicPasswordLines, AddressAndPassword) {
    const PasswordCase &c = GetParam();
    ConfigRun r;
    r.read(c.config);
    EXPECT_EQ(r.exitcode, c.exitcode);
    std::vector<std::string> passwords;
    // The point is written even when it is 0, so an address given as 2:280/1 is expected as
    // "2:280/1.0".
    for (const TicPassword &p : r.run.settings.ticpasswords)
        passwords.push_back(std::to_string(p.address.zone) + ":" + std::to_string(p.address.net) +
                            "/" + std::to_string(p.address.node) + "." +
                            std::to_string(p.address.point) + " " + p.password);
    EXPECT_EQ(passwords, c.passwords);
    // Holds for the refused lines as well as for the accepted ones.
    EXPECT_EQ(r.value(TICPASSWORD), "");
    EXPECT_EQ(messagesafterreading(r.terminal), c.messages);
}

// A repeated address replaces the earlier password: 2:280/1 and 2:280/1.0 are the same address, so
// of A and C only C is left, listed after B. A quoted password keeps its closing backslash, unlike
// a quoted SYSOP value. An address without a node is refused, and so is one without a password.
INSTANTIATE_TEST_SUITE_P(
    TicPassword, TicPasswordLines,
    testing::Values(
        PasswordCase{"OneLine", "TICPASSWORD 2:280/1 Secret\n", {"2:280/1.0 Secret"}, {}, -1},
        PasswordCase{"QuotedBoth",
                     "ticpassword \"2:280/1.5\" \"two words\\\" ; note\n",
                     {"2:280/1.5 two words\\"},
                     {},
                     -1},
        PasswordCase{"SeveralAndRepeated",
                     "TICPASSWORD 2:280/1 A\nTICPASSWORD 1:2/3 B\nTICPASSWORD 2:280/1.0 C\n",
                     {"1:2/3.0 B", "2:280/1.0 C"},
                     {},
                     -1},
        PasswordCase{"NoPassword",
                     "TICPASSWORD 2:280/1\n",
                     {},
                     {"\nTICPASSWORD 2:280/1 has no password.", "\nError Linenumber 1"},
                     1},
        PasswordCase{
            "NoAddress",
            "TICPASSWORD 2:280 Secret\n",
            {},
            {"\nTICPASSWORD 2:280 is no address zone:net/node.point.", "\nError Linenumber 1"},
            1},
        PasswordCase{
            "PasswordOf80",
            "TICPASSWORD 2:280/1 " + S80 + "\n",
            {},
            {"\nSize of value for keyword <TICPASSWORD> over 80 bytes!", "\nError Linenumber 1"},
            1},
        PasswordCase{"LastLineWithoutLineEnd", "TICPASSWORD 2:280/1 Secret", {}, {UNKNOWN}, -1}),
    [](const testing::TestParamInfo<PasswordCase> &info) { return std::string(info.param.name); });

// The last CHECKCRC line wins and its value is stored as typed, so "n" is not turned into "N".
TEST(Config, SettingsOfArrivingTicksDefaultToOff) {
    ConfigRun r;
    r.read("CHECKCRC Y\nchecKCRC n\n");
    EXPECT_EQ(r.exitcode, -1);
    EXPECT_EQ(r.value(CHECKCRC), "n");
    EXPECT_EQ(r.value(HOLDMISSING), "0");
    EXPECT_EQ(r.value(REPLACES), "N");
    EXPECT_EQ(r.value(LDESC), "N");
    EXPECT_EQ(r.value(DIZ), "N");
    EXPECT_TRUE(r.run.settings.ticpasswords.empty());
    // This second read runs on the same settings object and replaces the defaults checked above.
    r.read("HOLDMISSING 12\nREPLACES Y\nLDESC Y\ndiz y\n");
    EXPECT_EQ(r.value(HOLDMISSING), "12");
    EXPECT_EQ(r.value(REPLACES), "Y");
    EXPECT_EQ(r.value(LDESC), "Y");
    EXPECT_EQ(r.value(DIZ), "y");
}

} // namespace
