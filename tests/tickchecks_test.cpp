// The checks of arriving ticks (CHECKCRC, TICPASSWORD, HOLDMISSING), REPLACES and LDESC, on a
// point system in a temporary directory. Expected texts are written out by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "driver/recovery.h"
#include "driver/run.h"
#include "filelist/allfiles.h"
#include "intake/fileid.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "journal/records.h"
#include "platform/crc32.h"
#include "platform/nodeaddress.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"
#include "support/crlf.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace {

// 43 bytes whose CRC-32 is 414FA339.
const std::string FOX = "The quick brown fox jumps over the lazy dog";
const std::string ERROR_LINE = ">Error              : ";

// Gives a host file a modification time `seconds` since the epoch.
void settime(const std::string &host, std::time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

// Noon of 5 October 1996, local time: the date of every file here.
std::time_t fileday() {
    // The fields count from their own origins: tm_year from 1900, so 96 is 1996, and tm_mon from
    // 0, so 9 is October. Expected entries show the day as "Oct- 5-1996".
    std::tm t{};
    t.tm_year = 96;
    t.tm_mon = 9;
    t.tm_mday = 5;
    t.tm_hour = 12;
    // A negative value lets mktime find out whether daylight saving time applies, so the result is
    // noon on the local clock in any time zone.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Inbound, pending and bad-tick directories on drive C; the area ALPHA lives in the directory
// Files\ALPHA with its list Lists\ALPHA.LST.
struct Arrival : TestRun {
    Arrival() : TestRun(DateTime{2024, 3, 5, 9, 7, 3}) {
        for (auto [slot, value] :
             std::vector<std::pair<int, const char *>>{{INBOUND, "C:\\In\\"},
                                                       {UNKNOWNAREA, "C:\\Pending\\"},
                                                       {TICKDEST, "C:\\Ticks\\"},
                                                       {BADTICKS, "C:\\Bad\\"},
                                                       {DUPES, "C:\\Dupes\\"},
                                                       {FILEAREADESC, "C:\\FileEcho.cfg"},
                                                       {ANNOUNCEFILES, "N"},
                                                       {DELETETICK, "Y"},
                                                       {ANNOUNCEPERAREA, "N"}})
            run.settings.set(slot, value);
        // One area per line: name, quoted description, directory, list file. The box() texts
        // expected in the lists repeat the description and directory, so both places must change
        // together.
        dir.write("FileEcho.cfg",
                  "ALPHA \"Files of alpha\" C:\\Files\\ALPHA\\ C:\\Lists\\ALPHA.LST\n");
        // The two directories to scan must exist beforehand, and a file in them makes them. Its
        // name does not end in .TIC, so no scan takes it for a tick.
        dir.write("In/.keep", "");
        dir.write("Pending/.keep", "");
    }
    // A tick of area ALPHA for `file` with the description "Fox" and the lines given.
    void tick(const std::string &where, const std::string &file, const std::string &lines) {
        // The tick is named T.TIC in whatever directory, so a second call for the same directory
        // overwrites the first. `lines` comes last and may lack its final line break.
        dir.write(where + "/T.TIC", "Area ALPHA\nFile " + file + "\nDesc Fox\n" + lines);
    }
    // The time is set after the bytes, since writing them sets it to the present. List and report
    // entries take their date from it.
    void file(const std::string &relative, const std::string &bytes) {
        dir.write(relative, bytes);
        settime(dir.host(relative), fileday());
    }
    // The slot is chosen first, because checkinbound() looks in that directory. It collects the
    // tick file names and returns 0 when it found some; readtickfile() then reads the files into
    // their records, which the passes called by the tests work on.
    void scan(int slot) {
        run.intake.directory = slot;
        ASSERT_EQ(checkinbound(run.intake), 0);
        readtickfile(run.intake);
    }
    // The reason of the only bad entry, "" when there is no bad report.
    std::string badreason() const {
        std::string report = dir.read("BAD.$GV");
        std::size_t at = report.find(ERROR_LINE);
        if (at == std::string::npos)
            return "";
        // Steps over the label and takes the rest of that line, so "...: File not found.\r\n"
        // gives "File not found.".
        at += ERROR_LINE.size();
        return report.substr(at, report.find("\r\n", at) - at);
    }
    // What the passes over the ticks of the directory scanned work with.
    Stage stage = run.stage();
};

// ---- CHECKCRC -------------------------------------------------------------------------------

struct ContentCase {
    const char *name;
    const char *checkcrc;
    std::string lines; // the tick's Crc and Size lines
    std::string reason;
};

// googletest finds this function by its name and argument type, and shows a failing case by its
// short name instead of the raw bytes of the struct.
void PrintTo(const ContentCase &c, std::ostream *out) {
    *out << c.name;
}

class Content : public testing::TestWithParam<ContentCase> {};

// Runs the bad-tick pass alone. An accepted tick is left for a later pass, so its file must still
// be in In; a refused one must have gone to Bad and left its reason in BAD.$GV.
TEST_P(Content, FileMustMatchTheTicksCrcAndSize) {
    const ContentCase &c = GetParam();
    Arrival a;
    a.set(CHECKCRC, c.checkcrc);
    a.tick("In", "FOX.TXT", c.lines);
    a.file("In/FOX.TXT", FOX);
    a.scan(INBOUND);
    processbadtickfiles(a.stage);
    EXPECT_EQ(a.badreason(), c.reason);
    bool bad = !c.reason.empty();
    // A damaged file goes to the bad-tick directory with its tick; the entry shows its real
    // size and date.
    EXPECT_EQ(a.dir.exists("Bad/FOX.TXT"), bad);
    EXPECT_EQ(a.dir.exists("Bad/T.TIC"), bad);
    EXPECT_EQ(a.dir.exists("In/FOX.TXT"), !bad);
    if (bad) {
        EXPECT_NE(a.dir.read("BAD.$GV").find("FOX.TXT           43 Oct- 5-1996 Fox\r\n"),
                  std::string::npos);
    }
}

// Crc and Size are checked independently, each if its line is there: SizeOnly fails on 44 against
// 43 bytes without a Crc line. Nine digits are refused although 0414FA339 has the value of the
// right CRC. BinaryCrc passes the length 7 because its text ends in a zero byte, which a plain
// literal would lose. HugeSize does not fit in 64 bits and must still count as a wrong size.
INSTANTIATE_TEST_SUITE_P(
    CheckCrc, Content,
    testing::Values(ContentCase{"MatchingCrcAndSize", "Y", "Crc 414FA339\nSize 43\n", ""},
                    ContentCase{"LowerCaseHexAndTrailingBlanks", "y", "Crc 414fa339  \n", ""},
                    ContentCase{"NeitherLine", "Y", "", ""},
                    ContentCase{"FirstCrcLineCounts", "Y", "Crc 414FA339\nCrc 00000000\n", ""},
                    ContentCase{"WrongCrc", "Y", "Crc 414FA338\n", "Wrong CRC in tick file."},
                    ContentCase{"WrongSize", "Y", "Crc 414FA339\nSize 42\n",
                                "Wrong size in tick file."},
                    ContentCase{"SizeOnly", "Y", "Size 44\n", "Wrong size in tick file."},
                    ContentCase{"NineHexDigits", "Y", "Crc 0414FA339\n", "Wrong CRC in tick file."},
                    ContentCase{"BinaryCrc", "Y", std::string("Crc \x01\xff\0", 7) + "\n",
                                "Wrong CRC in tick file."},
                    ContentCase{"EmptyCrc", "Y", "Crc \n", "Wrong CRC in tick file."},
                    ContentCase{"HugeSize", "Y", "Size 99999999999999999999999999\n",
                                "Wrong size in tick file."},
                    ContentCase{"NegativeSize", "Y", "Size -43\n", "Wrong size in tick file."},
                    ContentCase{"SettingOff", "N", "Crc 00000000\nSize 1\n", ""}),
    [](const testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

TEST(Crc32, KnownValuesAndPiecewiseEqualsWhole) {
    EXPECT_EQ(crc32(0, "", 0), 0u);
    EXPECT_EQ(crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32(0, FOX.data(), FOX.size()), 0x414FA339u);
    EXPECT_EQ(crc32(0x414FA339u, nullptr, 0), 0x414FA339u); // no bytes leave the CRC as it was
    // Over several read buffers of a file, with a tail shorter than a machine word.
    std::string big;
    // 600,003 is 75,000 times 8 plus 3, which leaves the short tail. i * 7 alone would repeat
    // every 256 bytes; adding i / 251 shifts the pattern, so that a block read twice or left out
    // shows.
    for (int i = 0; big.size() < 600'003; ++i)
        big += static_cast<char>(i * 7 + i / 251);
    // Each call continues from the CRC of the bytes before it. This is the plain reference for the
    // call on the whole text and for filecrc32().
    std::uint32_t bytewise = 0;
    for (char c : big)
        bytewise = crc32(bytewise, &c, 1);
    EXPECT_EQ(crc32(0, big.data(), big.size()), bytewise);
    TempDir dir;
    dir.write("BIG.BIN", big);
    EXPECT_EQ(filecrc32("C:\\BIG.BIN"), bytewise);
    // A missing file gives no CRC at all rather than 0, which is the CRC of an empty file and
    // could match a tick.
    EXPECT_EQ(filecrc32("C:\\MISSING.BIN"), std::nullopt);
}

// ---- TICPASSWORD ----------------------------------------------------------------------------

struct SenderCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> passwords; // address, password
    std::string lines;                                          // the tick's From and Pw lines
    std::string reason;
};

void PrintTo(const SenderCase &c, std::ostream *out) {
    *out << c.name;
}

class Sender : public testing::TestWithParam<SenderCase> {};

// The address in From decides first: one that is not listed gives the unknown-sender reason even
// with a right password. Only then does Pw matter, and a missing Pw line counts as a wrong
// password.
TEST_P(Sender, MustBeKnownAndGiveItsPassword) {
    const SenderCase &c = GetParam();
    Arrival a;
    for (const auto &[address, password] : c.passwords)
        a.run.settings.ticpasswords.push_back({*parsenodeaddress(address), password});
    a.tick("In", "FOX.TXT", c.lines);
    a.file("In/FOX.TXT", FOX);
    a.scan(INBOUND);
    processbadtickfiles(a.stage);
    EXPECT_EQ(a.badreason(), c.reason);
    bool bad = !c.reason.empty();
    EXPECT_EQ(a.dir.exists("Bad/FOX.TXT"), bad);
    EXPECT_EQ(a.dir.exists("Bad/T.TIC"), bad);
    // The password is never shown, logged or reported.
    for (const auto &[address, password] : c.passwords) {
        EXPECT_EQ(a.terminal.all().find(password), std::string::npos);
        EXPECT_EQ(a.dir.read("BAD.$GV").find(password), std::string::npos);
    }
}

const std::vector<std::pair<std::string, std::string>> ONE = {{"2:280/1", "Secret"}};

// The password must match as a whole, in either case: "sECRET" passes, "Secret2" fails though it
// begins with the right one. It must belong to the address in From, so the password of 2:280/9
// does not serve 2:280/1. A domain in From does not disturb the match with an address set without
// one. In FromNoAddress a valid address ends the line and must not be picked out of it.
INSTANTIATE_TEST_SUITE_P(
    TicPassword, Sender,
    testing::Values(
        SenderCase{"NoneConfigured", {}, "From 9:9/9\n", ""},
        SenderCase{"RightPassword", ONE, "From 2:280/1\nPw Secret\n", ""},
        SenderCase{"PasswordIgnoresCase", ONE, "FROM 2:280/1\nPW sECRET\n", ""},
        SenderCase{
            "PointAndDomain", {{"2:280/1.5", "Secret"}}, "From 2:280/1.5@fidonet\nPw Secret\n", ""},
        SenderCase{"SecondAddress",
                   {{"2:280/1", "Secret"}, {"2:280/9", "Other"}},
                   "From 2:280/9\nPw other\n",
                   ""},
        SenderCase{"WrongPassword", ONE, "From 2:280/1\nPw Wrong\n",
                   "Wrong password in tick file."},
        SenderCase{"PasswordWithMore", ONE, "From 2:280/1\nPw Secret2\n",
                   "Wrong password in tick file."},
        SenderCase{"NoPwLine", ONE, "From 2:280/1\n", "Wrong password in tick file."},
        SenderCase{"OtherAddressesPassword",
                   {{"2:280/1", "Secret"}, {"2:280/9", "Other"}},
                   "From 2:280/1\nPw Other\n",
                   "Wrong password in tick file."},
        SenderCase{"UnknownAddress", ONE, "From 2:280/2\nPw Secret\n",
                   "Tick file from an unknown sender."},
        SenderCase{"NoFromLine", ONE, "Pw Secret\n", "Tick file from an unknown sender."},
        SenderCase{"FromNoAddress", ONE, "From ..\\..\\2:280/1\nPw Secret\n",
                   "Tick file from an unknown sender."}),
    [](const testing::TestParamInfo<SenderCase> &info) { return std::string(info.param.name); });

// Ticks waiting in the pending directory were checked when they arrived, and the GRVL tick
// files of this run's FILE_ID step are the system's own.
TEST(TicPassword, OnlyArrivingTicksOfOthersAreChecked) {
    Arrival a;
    // One password is enough to have arriving ticks checked. The ticks written by hand in this
    // test have no From line, so an inbound scan must refuse them as coming from an unknown
    // sender.
    a.run.settings.ticpasswords.push_back({*parsenodeaddress("2:280/1"), "Secret"});
    a.tick("Pending", "FOX.TXT", "");
    a.file("Pending/FOX.TXT", FOX);
    a.scan(UNKNOWNAREA);
    processbadtickfiles(a.stage);
    EXPECT_TRUE(a.dir.exists("Pending/T.TIC"));

    // A GRVL tick file left by an earlier run, and one that comes from elsewhere.
    a.dir.write("In/GRVL0001.TIC", "Area ALPHA\nFile FOX.TXT\nDesc Fox\n");
    a.dir.write("In/OTHER.TIC", "Area ALPHA\nFile FOX.TXT\nDesc Fox\n");
    a.file("In/FOX.TXT", FOX);
    a.dir.write("In/FILE_ID.LST", "DOG.TXT      A dog\n");
    a.file("In/DOG.TXT", "dog");
    a.run.intake.directory = INBOUND;
    // The FILE_ID step must come before the scan, which has to find the tick made for DOG.TXT
    // already in In. Both work on the same run.intake.
    ASSERT_EQ(checkinbound_file_ids(a.run.intake), 0);
    convert_id_to_tic(a.run.intake);
    // The leftover tick holds the number 0001, so the new one gets 0002 and the two can be told
    // apart below.
    ASSERT_TRUE(a.dir.exists("In/GRVL0002.TIC"));
    a.scan(INBOUND);
    processbadtickfiles(a.stage);
    EXPECT_TRUE(a.dir.exists("In/GRVL0002.TIC"));
    EXPECT_TRUE(a.dir.exists("Bad/GRVL0001.TIC")); // a GRVL name alone proves nothing
    EXPECT_TRUE(a.dir.exists("Bad/OTHER.TIC"));
}

// ---- HOLDMISSING ----------------------------------------------------------------------------

struct HoldCase {
    const char *name;
    const char *hours;
    int tickage; // hours
    int slot;    // the directory of the stage
    bool waits;
};

void PrintTo(const HoldCase &c, std::ostream *out) {
    *out << c.name;
}

class Hold : public testing::TestWithParam<HoldCase> {};

TEST_P(Hold, TickWithoutItsFileWaitsUntilOldEnough) {
    const HoldCase &c = GetParam();
    Arrival a;
    a.set(HOLDMISSING, c.hours);
    const char *where = c.slot == INBOUND ? "In" : "Pending";
    a.tick(where, "FOX.TXT", "");
    // Counts back from the run's clock, not from today, and one second further so that the age is
    // past the full hour. With "2" set (7200 seconds), a tickage of 1 gives 3601 seconds and
    // waits; a tickage of 2 gives 7201 and is bad.
    settime(a.dir.host(std::string(where) + "/T.TIC"),
            static_cast<std::time_t>(localseconds(a.clock.time) - c.tickage * 3600 - 1));
    a.scan(c.slot);
    processbadtickfiles(a.stage);
    EXPECT_EQ(a.dir.exists(std::string(where) + "/T.TIC"), c.waits);
    EXPECT_EQ(a.dir.exists("Bad/T.TIC"), !c.waits);
    EXPECT_EQ(a.terminal.all().find("\nT.TIC waits for its file FOX.TXT.") != std::string::npos,
              c.waits);
    if (c.waits) {
        // Untouched by the passes after it, and nothing reported.
        EXPECT_EQ(processknown(a.stage), 1);
        writeallfileslists(a.run.lists);
        // The directory is fixed here because the cases that wait are inbound ones; a waiting
        // pending case would need `where`.
        EXPECT_TRUE(a.dir.exists("In/T.TIC"));
        EXPECT_FALSE(a.dir.exists("BAD.$GV"));
    } else if (c.slot == INBOUND) {
        EXPECT_EQ(a.badreason(), "File not found.");
    }
}

// "0" turns waiting off, and a value that is no number does the same. PendingStageDoesNotWait has
// the hours and age of YoungTickWaits and differs in the directory alone, so it shows that the
// stage decides.
INSTANTIATE_TEST_SUITE_P(
    HoldMissing, Hold,
    testing::Values(HoldCase{"Off", "0", 1, INBOUND, false},
                    HoldCase{"YoungTickWaits", "2", 1, INBOUND, true},
                    HoldCase{"OldTickIsBad", "2", 2, INBOUND, false},
                    HoldCase{"NotANumber", "two", 1, INBOUND, false},
                    HoldCase{"PendingStageDoesNotWait", "2", 1, UNKNOWNAREA, false}),
    [](const testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

// ---- REPLACES -------------------------------------------------------------------------------

std::string padded(const std::string &text, std::size_t width) {
    // The sizes are unsigned, so without the comparison a text longer than the width would ask for
    // a huge number of blanks. Such a text is returned whole.
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// A corner, 76 line characters and a corner of code page 437 make 78 columns, the width box()
// fills in its middle lines.
const std::string TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\n";
const std::string BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\n";

// Both middle lines come to 78 columns. The Area line has 7 characters before the name, 15 for the
// name, a blank, and 55 in which the directory text is set to the right: for ALPHA it takes 27, so
// 28 blanks precede it. It must not exceed 55. The Desc line is 9 + 67 + 2.
std::string box(const std::string &area, const std::string &description) {
    std::string directory = "Directory C:\\Files\\" + area + "\\ \xB3";
    return TOP + "\xB3 Area " + padded(area, 15) + " " + std::string(55 - directory.size(), ' ') +
           directory + "\n\xB3 Desc : " + padded(description, 67) + " \xB3\n" + BOTTOM;
}

const std::string LIST_HEAD = "; C:\\Lists\\ALPHA.LST created by Garvelin v1.00.\n"
                              "; Kept up to date by Garvelin v1.00.\n";
// Size 5 is the length of "old!!". The 33 blanks put the second line under the description column,
// as part of the same entry, so a replacement must remove both lines.
const std::string OLD_ENTRY =
    "OLD.ZIP            5 Oct- 5-1996 Old version\n" + std::string(33, ' ') + "of the file\n";
// No test here makes a file ZZZ.ZIP. The wild card case thus shows that an entry is replaced even
// when its file is not on disk.
const std::string ZZZ_ENTRY = "ZZZ.ZIP            7 Oct- 5-1996 Stays\n";
const std::string NEW_ENTRY = "NEW.ZIP            3 Oct- 5-1996 Fox\n";
// BETA lists a file of the same name, which no tick of ALPHA may remove.
const std::string BETA_SECTION =
    box("BETA", "Files of beta") + "OLD.ZIP            9 Oct- 5-1996 Beta's own\n";

struct ReplaceCase {
    const char *name;
    const char *replaces;
    std::string line;              // the tick's Replaces line
    std::vector<std::string> gone; // the entries replaced, in the list's order
    const char *longnames = "N";
};

void PrintTo(const ReplaceCase &c, std::ostream *out) {
    *out << c.name;
}

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class Replace : public testing::TestWithParam<ReplaceCase> {};

// processknown() takes the new file into the area, and writeallfileslists() then brings the list
// up to date. Afterwards the files, the whole list text, the KNOWN report and the terminal must
// tell the same story.
TEST_P(Replace, OlderFileOfTheAreaGoesWithItsEntry) {
    const ReplaceCase &c = GetParam();
    Arrival a;
    a.set(REPLACES, c.replaces);
    a.set(LONGNAMES, c.longnames);
    // The total of 21 is 5 for OLD.ZIP, 7 for ZZZ.ZIP and 9 for BETA's entry, so it spans all
    // sections of the list.
    a.dir.write("Lists/ALPHA.LST", crlf(LIST_HEAD + box("ALPHA", "Files of alpha") + OLD_ENTRY +
                                        ZZZ_ENTRY + BETA_SECTION + "\nTotal amount of bytes : 21"));
    a.file("Files/ALPHA/OLD.ZIP", "old!!");
    // Targets for names that lead out of the area: OTHER.ZIP lies one directory up, for
    // "..\OTHER.ZIP", and Victim.txt in the root, for "C:\Victim.txt". No case may touch them.
    a.file("Files/OTHER.ZIP", "outside");
    a.file("Victim.txt", "precious");
    a.tick("In", "NEW.ZIP", c.line);
    a.file("In/NEW.ZIP", "new");
    a.scan(INBOUND);
    EXPECT_EQ(processknown(a.stage), 0);
    writeallfileslists(a.run.lists);

    bool oldgone = contains(c.gone, "OLD.ZIP"), zzzgone = contains(c.gone, "ZZZ.ZIP");
    EXPECT_EQ(a.dir.read("Files/ALPHA/NEW.ZIP"), "new");
    EXPECT_EQ(a.dir.exists("Files/ALPHA/OLD.ZIP"), !oldgone);
    EXPECT_EQ(a.dir.read("Files/OTHER.ZIP"), "outside");
    EXPECT_EQ(a.dir.read("Victim.txt"), "precious");
    // Entries stand in name order, so NEW.ZIP comes before OLD.ZIP and ZZZ.ZIP. BETA's section
    // must come back unchanged.
    std::string section = box("ALPHA", "Files of alpha") + NEW_ENTRY + (oldgone ? "" : OLD_ENTRY) +
                          (zzzgone ? "" : ZZZ_ENTRY) + BETA_SECTION;
    // 24 is the old total of 21 plus the 3 bytes of NEW.ZIP. For the wild card it is 24 - 5 - 7 =
    // 12: the new 3 and BETA's 9.
    int total = 24 - (oldgone ? 5 : 0) - (zzzgone ? 7 : 0);
    EXPECT_EQ(
        a.dir.read("Lists/ALPHA.LST"),
        crlf(LIST_HEAD + section + "\nTotal amount of bytes : " + std::to_string(total) + "\n"));
    std::string replacedlines, removals;
    for (const std::string &name : c.gone) {
        replacedlines += std::string(33, ' ') + "Replaces " + name + "\n";
        removals += "\nRemoving C:\\Files\\ALPHA\\" + name + ", replaced by NEW.ZIP.";
    }
    EXPECT_NE(a.dir.read("KNOWN.$GV").find(crlf(NEW_ENTRY + replacedlines)), std::string::npos);
    // With nothing replaced, `removals` is empty and the search after this one succeeds whatever
    // was shown, so this comparison is what proves that no removal was announced.
    EXPECT_EQ(a.terminal.all().find("\nRemoving ") != std::string::npos, !c.gone.empty());
    EXPECT_NE(a.terminal.all().find(removals), std::string::npos);
}

// The name may be a wild card or differ in case, but it must be a bare file name. NoLine would
// catch a match on the first letters of the keyword. ItsOwnName would otherwise remove the file
// that has just arrived. Paths are refused with either separator, and a drive also without a
// backslash, as in "C:Victim.txt". LongNamesOlderFile shows that blanks around the name are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Replaces, Replace,
    testing::Values(
        ReplaceCase{"OlderFile", "Y", "Replaces OLD.ZIP", {"OLD.ZIP"}},
        // The report names the file as the list has it.
        ReplaceCase{"NameInOtherCase", "Y", "Replaces old.zip", {"OLD.ZIP"}},
        ReplaceCase{"SettingOff", "N", "Replaces OLD.ZIP", {}},
        ReplaceCase{"NoLine", "Y", "Replacex OLD.ZIP", {}},
        ReplaceCase{"ItsOwnName", "Y", "Replaces NEW.ZIP", {}},
        ReplaceCase{"NotInTheDirectory", "Y", "Replaces GONE.ZIP", {}},
        ReplaceCase{"ParentPath", "Y", "Replaces ..\\OTHER.ZIP", {}},
        ReplaceCase{"DrivePath", "Y", "Replaces C:\\Victim.txt", {}},
        ReplaceCase{"HostPath", "Y", "Replaces /etc/passwd", {}},
        // Every entry of the area that matches, never the new file, never BETA's.
        ReplaceCase{"WildCard", "Y", "Replaces *.ZIP", {"OLD.ZIP", "ZZZ.ZIP"}},
        ReplaceCase{"LongName", "Y", "Replaces OLDERFILE.ZIP", {}},
        // With long names: still the 8.3 names, never a path or a hidden name.
        ReplaceCase{"LongNamesOlderFile", "Y", "Replaces  old.zip ", {"OLD.ZIP"}, "Y"},
        ReplaceCase{"LongNamesWildCard", "Y", "Replaces *.zip", {"OLD.ZIP", "ZZZ.ZIP"}, "Y"},
        ReplaceCase{"LongNamesParentPath", "Y", "Replaces ../OTHER.ZIP", {}, "Y"},
        ReplaceCase{"LongNamesParentWildCard", "Y", "Replaces ..\\*.ZIP", {}, "Y"},
        ReplaceCase{"LongNamesDrive", "Y", "Replaces C:Victim.txt", {}, "Y"},
        // Cut to its room, it would match every file: it is no usable name.
        ReplaceCase{"LongNamesTooLong", "Y", "Replaces " + std::string(300, '*'), {}, "Y"}),
    [](const testing::TestParamInfo<ReplaceCase> &info) { return std::string(info.param.name); });

// A run stopped once the journal told that NEW.ZIP replaces OLD.ZIP, before or after the older
// file went: the next run removes that file if it is still there and takes its entry out of the
// list in the pass that enters the new one, once.
TEST(Replace, InterruptedReplacementIsFinishedOnce) {
    for (bool olderfilegone : {false, true}) {
        SCOPED_TRACE(olderfilegone ? "older file gone" : "older file still there");
        Arrival a;
        a.set(REPLACES, "Y");
        const std::string list = LIST_HEAD + box("ALPHA", "Files of alpha") + OLD_ENTRY +
                                 ZZZ_ENTRY + BETA_SECTION + "\nTotal amount of bytes : 21";
        a.dir.write("Lists/ALPHA.LST", crlf(list));
        if (!olderfilegone)
            a.file("Files/ALPHA/OLD.ZIP", "old!!");
        // The state at the stop: the new file is already in the area's directory, its tick is
        // still in In, and the list does not name it yet.
        a.file("Files/ALPHA/NEW.ZIP", "new");
        a.tick("In", "NEW.ZIP", "Replaces OLD.ZIP");
        JournalRecord r;
        r.id = 1;
        r.tickfilename = "T.TIC";
        r.filename = "NEW.ZIP";
        r.areaname = "ALPHA";
        r.tickorigin = "C:\\In\\T.TIC";
        r.fileorigin = "C:\\In\\NEW.ZIP";
        r.filedestination = "C:\\Files\\ALPHA\\NEW.ZIP";
        r.area = Area{"C:\\Files\\ALPHA\\", "Files of alpha", "C:\\Lists\\ALPHA.LST"};
        // The id 1 ties the replacement to the record r above it. Nothing follows these two lines,
        // so the next run must take the work as unfinished.
        a.dir.write("Garvelin.jnl", tickline(r) + replacingline(1, "OLD.ZIP"));

        // The journal has to be open before finishrecords() can complete what it tells. The test
        // does not write the lists itself; the recovery has to do that too.
        openjournal(a.run.journal);
        finishrecords(a.run);
        closejournal(a.run.journal);

        EXPECT_FALSE(a.dir.exists("Files/ALPHA/OLD.ZIP"));
        // 19 is 21 - 5 for OLD.ZIP + 3 for NEW.ZIP. A new file entered twice would show as a
        // second entry.
        EXPECT_EQ(a.dir.read("Lists/ALPHA.LST"),
                  crlf(LIST_HEAD + box("ALPHA", "Files of alpha") + NEW_ENTRY + ZZZ_ENTRY +
                       BETA_SECTION + "\nTotal amount of bytes : 19\n"));
        EXPECT_FALSE(a.dir.exists("In/T.TIC"));
        EXPECT_FALSE(a.dir.exists("Garvelin.jnl"));
    }
}

// An entry whose list could not be written keeps its place before the later entries of the
// same list: the next pass over the list applies them in the order they came. (The same file
// twice: the later description must win.)
TEST(Replace, EntriesLeftByAFailedWriteComeFirstInTheNextPass) {
    Arrival a;
    const std::string list =
        LIST_HEAD + box("ALPHA", "Files of alpha") + ZZZ_ENTRY + "\nTotal amount of bytes : 7";
    a.dir.write("Lists/ALPHA.LST", crlf(list));
    const Area alpha{"C:\\Files\\ALPHA\\", "Files of alpha", "C:\\Lists\\ALPHA.LST"};
    EntryValues values;
    values.date = "Oct- 5-1996";
    // Size and description differ from those of the second entry, so the list tells which one won:
    // with "First" applied last the total would be 1 + 7 = 8 instead of 10.
    values.size = 1;
    values.description = "First";
    addtoallfileslist(a.run.lists, "ALPHA", "NEW.ZIP", alpha, values);
    // The list cannot be read when it is written: the entry stays queued.
    std::filesystem::remove(a.dir.host("Lists/ALPHA.LST"));
    // A directory in the list's place makes reading fail whatever rights the user running the
    // tests has.
    std::filesystem::create_directory(a.dir.host("Lists/ALPHA.LST"));
    writeallfileslists(a.run.lists);
    EXPECT_NE(a.terminal.all().find("\nCould not update file C:\\Lists\\ALPHA.LST, it is left "
                                    "as it was."),
              std::string::npos);
    // Puts the list back as it was, without NEW.ZIP, so what the next pass enters can come from
    // the queue alone.
    std::filesystem::remove(a.dir.host("Lists/ALPHA.LST"));
    a.dir.write("Lists/ALPHA.LST", crlf(list));

    values.size = 3;
    values.description = "Fox";
    addtoallfileslist(a.run.lists, "ALPHA", "NEW.ZIP", alpha, values);
    writeallfileslists(a.run.lists);
    EXPECT_EQ(a.dir.read("Lists/ALPHA.LST"),
              crlf(LIST_HEAD + box("ALPHA", "Files of alpha") + NEW_ENTRY + ZZZ_ENTRY +
                   "\nTotal amount of bytes : 10\n"));
}

// ---- LDESC ----------------------------------------------------------------------------------

struct LongCase {
    const char *name;
    const char *ldesc;
    std::string lines;
    std::string description;
};

void PrintTo(const LongCase &c, std::ostream *out) {
    *out << c.name;
}

class LongDescription : public testing::TestWithParam<LongCase> {};

// With the setting on, Ldesc lines that hold some text take the place of the Desc lines
// altogether; they are not joined to them.
TEST_P(LongDescription, StandsInForDesc) {
    const LongCase &c = GetParam();
    Arrival a;
    a.set(LDESC, c.ldesc);
    a.dir.write("In/T.TIC", "Area ALPHA\nFile FOX.TXT\n" + c.lines);
    a.scan(INBOUND);
    ASSERT_EQ(a.run.intake.ticks.size(), 1u);
    const Tick &tick = a.run.intake.ticks[0];
    ASSERT_EQ(readtickvalues(a.run.console, tick, a.run.intake.status, "C:\\In\\T.TIC"), 0);
    EXPECT_EQ(tick.description, c.description);
}

std::string manylines(const std::string &line, int n) {
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += line;
    return lines;
}

// Builds "x\nx\nx" and so on, then cuts it to the size. 1023 characters are 512 x and 511 line
// feeds.
std::string alternating(std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += text.empty() ? "x" : "\nx";
    return text.substr(0, size);
}

// One blank after Ldesc belongs to the keyword, and a line without it, as in NoLdescLines, does
// not count. Further leading blanks stay: "Ldesc  - one" gives " - one". An empty line between
// texts stays, those at either end go. The 5000 lines would join to 9999 characters, but the
// description ends at 1023.
INSTANTIATE_TEST_SUITE_P(
    Ldesc, LongDescription,
    testing::Values(
        LongCase{"EachLineALine", "Y", "Desc Short\nLdesc First line\nLDESC second line\n",
                 "First line\nsecond line"},
        LongCase{"EmptyLineKept", "Y", "Ldesc One\nLdesc \nLdesc Two\n", "One\n\nTwo"},
        LongCase{"IndentKeptTrailingBlanksAndOuterEmptyLinesDropped", "Y",
                 "Ldesc \nLdesc   \nLdesc List:  \nLdesc  - one\nLdesc   \nLdesc \n",
                 "List:\n - one"},
        LongCase{"LdescWithoutTextLeavesDesc", "Y", "Desc Short\nLdesc \nLdesc  \n", "Short"},
        LongCase{"NoLdescLines", "Y", "Desc Short\nLdesc\n", "Short"},
        LongCase{"SettingOff", "N", "Desc Short\nLdesc Long\n", "Short"},
        LongCase{"OnlyLdesc", "Y", "Ldesc Only long\n", "Only long"},
        LongCase{"ThousandsOfLines", "Y", manylines("Ldesc x\n", 5000), alternating(1023)}),
    [](const testing::TestParamInfo<LongCase> &info) { return std::string(info.param.name); });

} // namespace
