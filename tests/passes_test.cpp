/*
 * Runs the dupe, bad, unknown and known passes over tick files in a temporary directory that
 * stands for drive C. A test writes ticks and files, lets scan load them into run.intake, calls
 * one or more passes on the shared stage, and then compares reports, directories and the ticks'
 * processed flags. In these tests a pass returns 0 when it has written its report and 1 when it
 * has not, even if it moved files. Messages can be read only after publishmessages, and area lists
 * only after writeallfileslists.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "announce/announce.h"
#include "driver/run.h"
#include "filelist/allfiles.h"
#include "intake/ticklist.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"
#include "support/crlf.h"
#include "support/recording_terminal.h"
#include "support/tempdir.h"
#include "support/testrun.h"

namespace fs = std::filesystem;

namespace {

// Expected texts are built with plain \n; crlf adapts them to the report files on disk, and
// readmessage brings stored messages to the same form. The constants below that append this string
// rely on it standing first, because strings at namespace scope in one file are initialized from
// top to bottom.
const std::string SEPARATOR = std::string(78, '-') + "\n";

// Gives a host file the modification date of noon, local time, of the day given.
void setdate(const std::string &host, int year, int month, int day) {
    // A tm counts years from 1900 and months from 0, so 1996, 10, 5 becomes 96, 9, 5. The -1 lets
    // mktime work out whether daylight saving time applies, and noon leaves room for an hour's
    // shift without changing the day.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    // The two entries are the access time and the modification time; both get the same whole
    // second.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    // A failing ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

// A point system on drive C with its inbound, pending, tick, bad, dupe and mail directories.
struct PassRun : TestRun {
    // Holds the lines of the areas added so far, because area() writes the whole list out again on
    // each call. A second area therefore keeps the first one.
    std::string arealist;
    // Taken from run before the constructor's body sets any option. That works because the base
    // class, which holds run, is complete before this member is initialized. Tests go on changing
    // options and settings afterwards and still pass this same stage.
    Stage stage = run.stage();

    // Announcing, tick deletion and the other yes/no options start at N, so a test switches on
    // just what it is about. The clock is fixed in 2024 while the files are dated 1996, so a date
    // in a report can be told to come from the file and not from the run.
    PassRun() : TestRun(DateTime{2024, 3, 5, 9, 7, 3}) {
        set(INBOUND, "C:\\In\\");
        set(UNKNOWNAREA, "C:\\Pending\\");
        set(TICKDEST, "C:\\Ticks\\");
        set(BADTICKS, "C:\\Bad\\");
        set(DUPES, "C:\\Dupes\\");
        set(MESSAGEBASE, "C:\\Mail\\");
        set(FILEAREADESC, "C:\\FileEcho.cfg");
        set(SYSOP, "Ida Sysop");
        set(ANNOUNCEFILES, "N");
        set(DELETETICK, "N");
        set(ANNOUNCEPERAREA, "N");
        set(PKT, "N");
        set(PAUSE, "N");
        set(LOG, "N");
        // Files and Lists are not made here. The area directories that tests find later thus come
        // from the code under test, and a test can check that Lists was not created at all.
        for (const char *d : {"In", "Pending", "Ticks", "Bad", "Dupes", "Mail"})
            fs::create_directories(dir.host(d));
        // Gives tests that never call area() a list that exists but defines no area; the first
        // area() call replaces it.
        dir.write("FileEcho.cfg", "; file areas\n");
    }
    // A listed area with its directory C:\Files\<name>\ and its list C:\Lists\<name>.LST.
    void area(const std::string &name, const std::string &description) {
        arealist += name + " \"" + description + "\" C:\\Files\\" + name + "\\ C:\\Lists\\" + name +
                    ".LST\n";
        dir.write("FileEcho.cfg", arealist);
    }
    // A tick file in the host directory `where`; an empty area or file name leaves its line out.
    void tick(const std::string &where, const std::string &tickname, const std::string &areaname,
              const std::string &filename, const std::string &description) {
        // Only the Area and File lines can be left out. Origin and Desc are written every time, so
        // an incomplete tick in these tests lacks its area, its file name or both.
        std::string text;
        if (!areaname.empty())
            text += "Area " + areaname + "\n";
        if (!filename.empty())
            text += "File " + filename + "\n";
        text += "Origin 2:280/5555\nDesc " + description + "\n";
        dir.write(where + "/" + tickname, text);
    }
    // A file of `size` bytes dated the 5th of October 1996.
    void file(const std::string &where, const std::string &name, std::size_t size) {
        // The date is set after the write, since writing would move the modification time to the
        // present. Reports then show the fixed column " Oct- 5-1996".
        dir.write(where + "/" + name, std::string(size, 'x'));
        setdate(dir.host(where + "/" + name), 1996, 10, 5);
    }
    // Loads the ticks of the chosen directory, INBOUND or UNKNOWNAREA, into run.intake, where the
    // passes work on them. Ticks must be written before this call. If checkinbound does not return
    // 0, the ASSERT skips readtickfile but the test itself continues.
    void scan(int slot) {
        run.intake.directory = slot;
        ASSERT_EQ(checkinbound(run.intake), 0);
        readtickfile(run.intake);
    }
    bool has(const std::string &relative) const { return dir.exists(relative); }
    // Counts exact matches among the recorded terminal texts, so a leading newline belongs to the
    // text asked for. The comparison binds tighter than +=, which adds 1 for a match and 0
    // otherwise.
    int shown(const std::string &text) const {
        int n = 0;
        for (const std::string &t : terminal.texts)
            n += t == text;
        return n;
    }
    // Sorted because a directory iterator gives its entries in no fixed order; expected lists must
    // therefore be written in sorted order too. Subdirectories would be listed as well, and a
    // directory that does not exist makes the iterator throw.
    std::vector<std::string> files(const std::string &where) const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir.host(where)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Looks a tick up by its file name, because its place in the list need not be the order in
    // which the test wrote it. Gives -1 when no tick has that name.
    int index(const std::string &tickname) const {
        for (std::size_t i = 0; i < run.intake.ticks.size(); ++i)
            if (run.intake.ticks[i].tickfilename == tickname)
                return static_cast<int>(i);
        return -1;
    }
    bool processed(const std::string &tickname) const {
        return run.intake.ticks[index(tickname)].processed;
    }
};

// Every line without its trailing blanks.
std::string trimlines(const std::string &text) {
    // A line is copied only when its \n arrives, so text after the last newline is dropped. For a
    // line of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // leaves an empty line.
    std::string out, line;
    for (char c : text) {
        if (c == '\n') {
            out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    return out;
}

// The subject and the report lines of the run's stored message n (1, 2, ...: the files 2.msg,
// 3.msg, ...), lines without their filling blanks.
struct Message {
    std::string subject;
    // The report lines alone, each ending in \n, without the kludge lines before them and the tear
    // line after them.
    std::string body;
};

// Cuts a stored message apart by position: a header of 190 bytes with the subject in the 72 bytes
// from offset 72, then the text. Message 1 is read from 2.msg. A file shorter than the header
// gives an empty Message, so the comparison in the test fails instead of substr throwing.
Message readmessage(const PassRun &r, int n) {
    std::string bytes = r.dir.read("Mail/" + std::to_string(n + 1) + ".msg");
    Message m;
    if (bytes.size() < 190)
        return m;
    // Going through c_str() ends the subject at its first NUL and so drops the filling of the
    // fixed field.
    m.subject = bytes.substr(72, 72).c_str();
    std::string text = bytes.substr(190);
    // The text ends at its first NUL; without one, find gives npos and substr keeps everything.
    text = text.substr(0, text.find('\0'));
    std::size_t start = text.find("\r\r"); // the empty line after the PID kludge
    // Searched from the end, so that the last such line is taken as the end of the report. If it
    // or the empty line is missing, the subject is still returned but the body stays empty.
    std::size_t tear = text.rfind("--- Garvelin v1.00\r");
    if (start == std::string::npos || tear == std::string::npos)
        return m;
    // The 2 skips both carriage returns found at start. The length takes them off again, so the
    // cut ends just before the tear line.
    std::string lines = text.substr(start + 2, tear - start - 2);
    // Message lines end in a bare \r; as \n they can go through trimlines and be compared with the
    // expected texts.
    for (char &c : lines)
        if (c == '\r')
            c = '\n';
    m.body = trimlines(lines);
    return m;
}

// The last line belongs here only while tick files are kept. With DELETETICK on, the report leaves
// it out, which is why DeleteTickCase carries its own head.
const std::string KNOWNHEAD =
    "Today Garvelin processed the following files which areas are defined.\n"
    "\n"
    "All tick files are moved to the directory : C:\\Ticks\\\n";

// The header of an area in a report that may cover several areas, starting with the blank line
// that sets it off. With ANNOUNCEPERAREA on, the Description line is absent and the description
// becomes the message's subject instead.
const std::string ALPHAHEADER = "\n"
                                "> Area        : ALPHA\n"
                                "> Description : Files of alpha\n"
                                "> Directory   : C:\\Files\\ALPHA\\\n" +
                                SEPARATOR;

// The footer of known and unknown reports, with the sum of the entries in that one report. Dupe
// and bad reports end without it.
std::string total(const std::string &bytes) {
    return SEPARATOR + "\n> Total bytes of announced files : " + bytes + "\n";
}

// Three ticks of ALPHA and two of BETA in the inbound directory, written in mixed order.
void alphaandbeta(PassRun &r) {
    r.area("ALPHA", "Files of alpha");
    r.area("BETA", "Files of beta");
    // The tick names run in a different order from areas and files: by tick name the files would
    // come as B2, A3, B1, A1, A2. A report in the order A1, A2, A3, B1, B2 therefore proves
    // sorting by area and then by file name.
    r.tick("In", "Z1.TIC", "BETA", "B2.ZIP", "Second of beta");
    r.tick("In", "Z2.TIC", "ALPHA", "A3.ZIP", "Third of alpha");
    r.tick("In", "Z3.TIC", "BETA", "B1.ZIP", "First of beta");
    r.tick("In", "Z4.TIC", "ALPHA", "A1.ZIP", "First of alpha");
    r.tick("In", "Z5.TIC", "ALPHA", "A2.ZIP", "Second of alpha");
    // The sizes give a different sum for each area: 100 + 200 + 300 = 600 for ALPHA and 1000 +
    // 2000 = 3000 for BETA, together 3600. A total thus shows which entries went into it.
    r.file("In", "A1.ZIP", 100);
    r.file("In", "A2.ZIP", 200);
    r.file("In", "A3.ZIP", 300);
    r.file("In", "B1.ZIP", 1000);
    r.file("In", "B2.ZIP", 2000);
    r.scan(INBOUND);
}

// The literals are split at the columns of an entry: the name filled to 12 characters, the size
// set right in 8, the date in 12, then a blank and the description.
const std::string ALPHAENTRIES = "A1.ZIP      "
                                 "     100"
                                 " Oct- 5-1996"
                                 " First of alpha\n"
                                 "A2.ZIP      "
                                 "     200"
                                 " Oct- 5-1996"
                                 " Second of alpha\n"
                                 "A3.ZIP      "
                                 "     300"
                                 " Oct- 5-1996"
                                 " Third of alpha\n";

const std::string BETAENTRIES = "B1.ZIP      "
                                "    1000"
                                " Oct- 5-1996"
                                " First of beta\n"
                                "B2.ZIP      "
                                "    2000"
                                " Oct- 5-1996"
                                " Second of beta\n";

TEST(KnownPass, TwoAreasInOneReport) {
    PassRun r;
    alphaandbeta(r);
    EXPECT_EQ(processknown(r.stage), 0);
    // Has to follow processknown: the lists checked below are read after this call, which brings
    // the newly placed files into them.
    writeallfileslists(r.run.lists);

    std::string expected = KNOWNHEAD + ALPHAHEADER + ALPHAENTRIES +
                           "\n"
                           "> Area        : BETA\n"
                           "> Description : Files of beta\n"
                           "> Directory   : C:\\Files\\BETA\\\n" +
                           SEPARATOR + BETAENTRIES + total("3600");
    EXPECT_EQ(r.dir.read("KNOWN.$GV"), crlf(expected));
    EXPECT_EQ(r.run.reports.totalsizeknown, 3600);

    EXPECT_EQ(r.files("In"), std::vector<std::string>{});
    EXPECT_EQ(r.files("Files/ALPHA"), (std::vector<std::string>{"A1.ZIP", "A2.ZIP", "A3.ZIP"}));
    EXPECT_EQ(r.files("Files/BETA"), (std::vector<std::string>{"B1.ZIP", "B2.ZIP"}));
    EXPECT_EQ(r.files("Ticks"),
              (std::vector<std::string>{"Z1.TIC", "Z2.TIC", "Z3.TIC", "Z4.TIC", "Z5.TIC"}));
    std::string alphalist = r.dir.read("Lists/ALPHA.LST");
    for (const char *name : {"A1.ZIP", "A2.ZIP", "A3.ZIP"})
        EXPECT_NE(alphalist.find(name), std::string::npos) << name;
    EXPECT_NE(r.dir.read("Lists/BETA.LST").find("B2.ZIP"), std::string::npos);
    ASSERT_EQ(r.run.intake.ticks.size(), 5u);
    for (const Tick &tick : r.run.intake.ticks)
        EXPECT_TRUE(tick.processed) << tick.tickfilename;
    // The description of the area of the report's last entry: the subject it would be
    // announced with alone.
    EXPECT_EQ(r.run.reports.areadescription, "Files of beta");
}

TEST(KnownPass, OneAnnouncementPerArea) {
    PassRun r;
    // With this option a change of area ends the report. ALPHA's report is handed to the announcer
    // when BETA begins, while BETA, the last area, has no successor to push it out.
    r.set(ANNOUNCEPERAREA, "Y");
    r.set(ANNOUNCEFILES, "Y");
    alphaandbeta(r);
    EXPECT_EQ(processknown(r.stage), 0);
    publishmessages(r.run.announcer);
    writeallfileslists(r.run.lists);

    Message alpha = readmessage(r, 1);
    EXPECT_EQ(alpha.subject, "Files of alpha");
    // Both sides go through trimlines, because the stored message may fill its lines with blanks
    // that the expected text does not have. The total covers ALPHA alone.
    EXPECT_EQ(alpha.body, trimlines(KNOWNHEAD +
                                    "\n"
                                    "> Area        : ALPHA\n"
                                    "> Directory   : C:\\Files\\ALPHA\\\n" +
                                    SEPARATOR + ALPHAENTRIES + total("600")));
    // The second message would be 3.msg; its absence shows that BETA's report has not been
    // announced by the pass.
    EXPECT_FALSE(r.has("Mail/3.msg"));

    // The report of the last area is left closed for the run stages to announce.
    EXPECT_EQ(r.dir.read("KNOWN.$GV"), crlf(KNOWNHEAD +
                                            "\n"
                                            "> Area        : BETA\n"
                                            "> Directory   : C:\\Files\\BETA\\\n" +
                                            SEPARATOR + BETAENTRIES + total("3000")));
    EXPECT_EQ(r.run.reports.areadescription, "Files of beta");
}

// Entries of files F01.ZIP ... of 10 bytes each, from `first` to `last`.
std::string tenbyteentries(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
        // The leading zero makes the order of names the same as the order of numbers: F02 sorts
        // before F10, where F2 would not. It also keeps each name at seven characters, so five
        // blanks fill the column of 12.
        std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        text += "F" + number + ".ZIP     " + "      10" + " Oct- 5-1996" + " File " + number + "\n";
    }
    return text;
}

// Makes `count` ticks in one area, each with its own file, so that only the entry limit can split
// the report. The two-digit names match those of tenbyteentries.
void tenbytefiles(PassRun &r, int count) {
    r.area("ALPHA", "Files of alpha");
    for (int n = 1; n <= count; ++n) {
        std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        r.tick("In", "T" + number + ".TIC", "ALPHA", "F" + number + ".ZIP", "File " + number);
        r.file("In", "F" + number + ".ZIP", 10);
    }
    r.scan(INBOUND);
}

TEST(KnownPass, FullReportsAreAnnouncedAndBegunAnew) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    // Of 45 entries with a limit of 20, entries 1 to 20 and 21 to 40 become messages, and 41 to 45
    // stay in the report file. Their totals are 200, 200 and 50 bytes.
    r.run.settings.maxmsg = 20;
    tenbytefiles(r, 45);
    EXPECT_EQ(processknown(r.stage), 0);
    publishmessages(r.run.announcer);
    writeallfileslists(r.run.lists);

    Message first = readmessage(r, 1);
    EXPECT_EQ(first.subject, "Arrived files.");
    EXPECT_EQ(first.body,
              trimlines(KNOWNHEAD + ALPHAHEADER + tenbyteentries(1, 20) + total("200")));
    Message second = readmessage(r, 2);
    EXPECT_EQ(second.subject, "Arrived files.");
    EXPECT_EQ(second.body,
              trimlines(KNOWNHEAD + ALPHAHEADER + tenbyteentries(21, 40) + total("200")));
    EXPECT_FALSE(r.has("Mail/4.msg"));
    EXPECT_EQ(r.dir.read("KNOWN.$GV"),
              crlf(KNOWNHEAD + ALPHAHEADER + tenbyteentries(41, 45) + total("50")));
    // The running total starts again with each new report: it holds 5 times 10 bytes, not the 450
    // of the whole pass.
    EXPECT_EQ(r.run.reports.totalsizeknown, 50);
    EXPECT_EQ(r.files("Files/ALPHA").size(), 45u);
}

TEST(KnownPass, LimitOfOneAnnouncesEveryEntry) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    // A full report is announced when another entry follows it, not as soon as it is full. Three
    // entries therefore give two messages, and the third entry remains in KNOWN.$GV.
    r.run.settings.maxmsg = 1;
    tenbytefiles(r, 3);
    EXPECT_EQ(processknown(r.stage), 0);
    publishmessages(r.run.announcer);
    writeallfileslists(r.run.lists);
    for (int n = 1; n <= 2; ++n) {
        // Adds n to a failure's output, since both rounds share the same checks.
        SCOPED_TRACE(n);
        Message m = readmessage(r, n);
        EXPECT_EQ(m.subject, "Arrived files.");
        EXPECT_EQ(m.body, trimlines(KNOWNHEAD + ALPHAHEADER + tenbyteentries(n, n) + total("10")));
    }
    EXPECT_FALSE(r.has("Mail/4.msg"));
    EXPECT_EQ(r.dir.read("KNOWN.$GV"),
              crlf(KNOWNHEAD + ALPHAHEADER + tenbyteentries(3, 3) + total("10")));
}

struct DeleteTickCase {
    const char *deletetick;
    std::string head; // the known report's lines before the area header
    // Whether the known tick ends up in Ticks. In both cases it must be gone from In.
    bool tickmoved;
};

class DeleteTick : public testing::TestWithParam<DeleteTickCase> {};

// K.TIC names a listed area and U.TIC an unlisted one. The option decides only what becomes of
// K.TIC; U.TIC must survive in Pending beside its file, where it can be handled again once GAMMA
// is defined.
TEST_P(DeleteTick, KnownTickFilesMovedOrDeletedUnknownOnesAlwaysPending) {
    const DeleteTickCase &c = GetParam();
    PassRun r;
    r.set(DELETETICK, c.deletetick);
    r.area("ALPHA", "Files of alpha");
    r.tick("In", "K.TIC", "ALPHA", "A1.ZIP", "First of alpha");
    r.tick("In", "U.TIC", "GAMMA", "G.ZIP", "Of gamma");
    r.file("In", "A1.ZIP", 100);
    r.file("In", "G.ZIP", 5);
    r.scan(INBOUND);
    EXPECT_EQ(processunknown(r.stage), 0);
    EXPECT_EQ(processknown(r.stage), 0);
    writeallfileslists(r.run.lists);

    EXPECT_EQ(r.dir.read("KNOWN.$GV"), crlf(c.head + ALPHAHEADER + "A1.ZIP      " + "     100" +
                                            " Oct- 5-1996" + " First of alpha\n" + total("100")));
    EXPECT_EQ(r.has("Ticks/K.TIC"), c.tickmoved);
    EXPECT_FALSE(r.has("In/K.TIC"));
    EXPECT_TRUE(r.has("Files/ALPHA/A1.ZIP"));
    EXPECT_EQ(r.files("Pending"), (std::vector<std::string>{"G.ZIP", "U.TIC"}));
}

// The lower-case "y" also shows that the answer is accepted in either case. Its head lacks the
// line naming the tick directory, since no tick file is moved there.
INSTANTIATE_TEST_SUITE_P(
    KnownPass, DeleteTick,
    testing::Values(DeleteTickCase{"N", KNOWNHEAD, true},
                    DeleteTickCase{"y",
                                   "Today Garvelin processed the following files which areas "
                                   "are defined.\n"
                                   "\n",
                                   false}));

TEST(KnownPass, PendingStageMovesAndListsWithoutReport) {
    PassRun r;
    r.area("ALPHA", "Files of alpha");
    // One tick for each outcome: P1 is now listed, P2 names an area still undefined, P3 names the
    // same file as P1, and P4 names a file that is not there.
    r.tick("Pending", "P1.TIC", "ALPHA", "P1.ZIP", "Now listed");
    r.tick("Pending", "P2.TIC", "GAMMA", "P2.ZIP", "Still unknown");
    r.tick("Pending", "P3.TIC", "ALPHA", "P1.ZIP", "Dupe of P1");
    r.tick("Pending", "P4.TIC", "ALPHA", "GONE.ZIP", "Never came");
    r.file("Pending", "P1.ZIP", 700);
    r.file("Pending", "P2.ZIP", 80);
    r.scan(UNKNOWNAREA);

    // P3.TIC is moved to Dupes although the result is 1: in the pending stage the passes do their
    // moves but write no report. Taking the dupe out first leaves P1.TIC as the one tick for
    // P1.ZIP when processknown runs.
    EXPECT_EQ(processdupes(r.stage), 1);
    EXPECT_EQ(processbadtickfiles(r.stage), 1);
    EXPECT_EQ(processknown(r.stage), 1);
    writeallfileslists(r.run.lists);

    for (const char *report : {"KNOWN.$GV", "DUPES.$GV", "BAD.$GV", "UNKNOWN.$GV"})
        EXPECT_FALSE(r.has(report)) << report;
    EXPECT_EQ(r.files("Pending"), (std::vector<std::string>{"P2.TIC", "P2.ZIP"}));
    EXPECT_EQ(r.files("Files/ALPHA"), std::vector<std::string>{"P1.ZIP"});
    EXPECT_EQ(r.files("Ticks"), std::vector<std::string>{"P1.TIC"});
    EXPECT_EQ(r.files("Dupes"), std::vector<std::string>{"P3.TIC"});
    EXPECT_EQ(r.files("Bad"), std::vector<std::string>{"P4.TIC"});
    EXPECT_NE(r.dir.read("Lists/ALPHA.LST").find("P1.ZIP"), std::string::npos);
    // The size is added up even though no report shows it. P2.ZIP's 80 bytes are not in it, as
    // that file stays behind.
    EXPECT_EQ(r.run.reports.totalsizeknown, 700);
    for (const char *t : {"P1.TIC", "P3.TIC", "P4.TIC"})
        EXPECT_TRUE(r.processed(t)) << t;
    EXPECT_FALSE(r.processed("P2.TIC"));
}

TEST(KnownPass, ReportThatCannotBeCreatedLeavesTheMovesGoingOn) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    r.run.settings.maxmsg = 1;
    // A directory with the report's name makes it impossible to create the file.
    fs::create_directory(r.dir.host("KNOWN.$GV"));
    tenbytefiles(r, 2);
    EXPECT_EQ(processknown(r.stage), 1);
    writeallfileslists(r.run.lists);
    // With a limit of 1 the second entry calls for a new report, so creation is tried, and
    // complained about, once for each of the two files. The moves and the area list go on
    // regardless.
    EXPECT_EQ(r.shown("\nCannot create report file KNOWN.$GV."), 2);
    EXPECT_EQ(r.files("Mail"), std::vector<std::string>{});
    EXPECT_EQ(r.files("Files/ALPHA"), (std::vector<std::string>{"F01.ZIP", "F02.ZIP"}));
    EXPECT_EQ(r.files("Ticks"), (std::vector<std::string>{"T01.TIC", "T02.TIC"}));
    EXPECT_NE(r.dir.read("Lists/ALPHA.LST").find("F02.ZIP"), std::string::npos);
}

const std::string UNKNOWNHEAD =
    "Today Garvelin processed the following files which areas are undefined.\n"
    "It is a good idea to run Garvelin again after defining these areas.\n"
    "\n"
    "All files are moved to the directory : C:\\Pending\\\n";

TEST(UnknownPass, UnlistedAreasGoToPending) {
    PassRun r;
    r.area("ALPHA", "Files of alpha");
    // The ticks are written out of order on purpose: the report must put DELTA before GAMMA and,
    // within GAMMA, G1 before G2.
    r.tick("In", "U1.TIC", "GAMMA", "G2.ZIP", "Second of gamma");
    r.tick("In", "U2.TIC", "DELTA", "D1.ZIP", "Of delta");
    r.tick("In", "U3.TIC", "GAMMA", "G1.ZIP", "First of gamma");
    r.file("In", "G1.ZIP", 11);
    r.file("In", "G2.ZIP", 22);
    r.file("In", "D1.ZIP", 4);
    r.scan(INBOUND);
    EXPECT_EQ(processunknown(r.stage), 0);
    // ALPHA is listed but no tick names it, so the known pass has nothing to report.
    EXPECT_EQ(processknown(r.stage), 1);
    writeallfileslists(r.run.lists);

    // An unlisted area has no description of its own, so a fixed phrase stands in its place. The
    // five-letter area name and the 37 blanks fill 42 columns together. The total is 4 + 11 + 22 =
    // 37 bytes.
    std::string expected = UNKNOWNHEAD + "\n> Area : DELTA" + std::string(37, ' ') +
                           "Description : Bugger knows.\n" + SEPARATOR +
                           "D1.ZIP      "
                           "       4"
                           " Oct- 5-1996"
                           " Of delta\n"
                           "\n> Area : GAMMA" +
                           std::string(37, ' ') + "Description : Bugger knows.\n" + SEPARATOR +
                           "G1.ZIP      "
                           "      11"
                           " Oct- 5-1996"
                           " First of gamma\n"
                           "G2.ZIP      "
                           "      22"
                           " Oct- 5-1996"
                           " Second of gamma\n" +
                           total("37");
    EXPECT_EQ(r.dir.read("UNKNOWN.$GV"), crlf(expected));
    EXPECT_FALSE(r.has("KNOWN.$GV"));
    EXPECT_EQ(r.files("In"), std::vector<std::string>{});
    EXPECT_EQ(r.files("Pending"), (std::vector<std::string>{"D1.ZIP", "G1.ZIP", "G2.ZIP", "U1.TIC",
                                                            "U2.TIC", "U3.TIC"}));
    // writeallfileslists has run, but no file went to a listed area, so not even the directory for
    // lists is made.
    EXPECT_FALSE(r.has("Lists"));
}

TEST(UnknownPass, TotalHoldsAtTheLimit) {
    PassRun r;
    r.tick("In", "U1.TIC", "GAMMA", "G1.ZIP", "First of gamma");
    r.file("In", "G1.ZIP", 10);
    r.scan(INBOUND);
    // Leaves room for 5 more bytes while the file has 10, so a plain addition would overflow. The
    // total must stop at the largest 64-bit value, 9223372036854775807. It is set after the scan
    // and before the pass that adds to it.
    r.run.reports.totalsizeunknown = std::numeric_limits<std::int64_t>::max() - 5;
    EXPECT_EQ(processunknown(r.stage), 0);
    std::string report = r.dir.read("UNKNOWN.$GV");
    EXPECT_NE(report.find(crlf(total("9223372036854775807"))), std::string::npos);
}

TEST(UnknownPass, SplitRepeatsTheAreaHeader) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    // The limit of 1 splits the report inside one area. The second report must repeat the GAMMA
    // header as well as the head, or its entry would stand without an area, and its total counts
    // G2.ZIP's 22 bytes alone.
    r.run.settings.maxmsg = 1;
    r.tick("In", "U1.TIC", "GAMMA", "G1.ZIP", "First of gamma");
    r.tick("In", "U2.TIC", "GAMMA", "G2.ZIP", "Second of gamma");
    r.file("In", "G1.ZIP", 11);
    r.file("In", "G2.ZIP", 22);
    r.scan(INBOUND);
    EXPECT_EQ(processunknown(r.stage), 0);
    publishmessages(r.run.announcer);
    std::string gamma =
        "\n> Area : GAMMA" + std::string(37, ' ') + "Description : Bugger knows.\n" + SEPARATOR;
    Message first = readmessage(r, 1);
    EXPECT_EQ(first.subject, "Arrived files from unknown area.");
    EXPECT_EQ(first.body, trimlines(UNKNOWNHEAD + gamma +
                                    "G1.ZIP      "
                                    "      11"
                                    " Oct- 5-1996"
                                    " First of gamma\n" +
                                    total("11")));
    EXPECT_EQ(r.dir.read("UNKNOWN.$GV"), crlf(UNKNOWNHEAD + gamma +
                                              "G2.ZIP      "
                                              "      22"
                                              " Oct- 5-1996"
                                              " Second of gamma\n" +
                                              total("22")));
}

// The separator closes the head, and each entry ends with another one, so the last entry also ends
// the report without a footer.
const std::string DUPESHEAD =
    "Today Garvelin processed the following Dupe tick files.\n"
    "A dupe means that you received more tick files concerning the same file.\n"
    "\n"
    "All Tick File(s) are moved to the directory : C:\\Dupes\\\n" +
    SEPARATOR;

TEST(DupePass, LaterTickOfOneFileIsADupe) {
    PassRun r;
    r.area("ALPHA", "Files of alpha");
    // B.TIC is written first, yet A.TIC is the one that stays: for the same area and file name the
    // tick file's name decides, not the order of writing.
    r.tick("In", "B.TIC", "ALPHA", "FILE.ZIP", "Second tick");
    r.tick("In", "A.TIC", "ALPHA", "FILE.ZIP", "First tick");
    r.file("In", "FILE.ZIP", 300);
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 0);
    // A dupe's entry shows size 0 and a blank date, although FILE.ZIP is there with 300 bytes. The
    // file belongs to the tick that stays and is not moved with the dupe.
    EXPECT_EQ(r.dir.read("DUPES.$GV"), crlf(DUPESHEAD +
                                            "Tick file           : B.TIC\n"
                                            "Area                : ALPHA\n"
                                            "File origin         : 2:280/5555\n"
                                            "FILE.ZIP    "
                                            "       0"
                                            "            "
                                            " Second tick\n" +
                                            SEPARATOR));
    EXPECT_EQ(r.files("Dupes"), std::vector<std::string>{"B.TIC"});
    EXPECT_EQ(r.files("In"), (std::vector<std::string>{"A.TIC", "FILE.ZIP"}));
    EXPECT_FALSE(r.processed("A.TIC"));
    // A.TIC still has its file and is a good tick, so the bad pass finds nothing and the known
    // pass can place the file.
    EXPECT_EQ(processbadtickfiles(r.stage), 1);
    EXPECT_FALSE(r.has("BAD.$GV"));
    EXPECT_EQ(processknown(r.stage), 0);
    writeallfileslists(r.run.lists);
    EXPECT_EQ(r.files("Files/ALPHA"), std::vector<std::string>{"FILE.ZIP"});
    EXPECT_EQ(r.files("Ticks"), std::vector<std::string>{"A.TIC"});
}

struct TickSpec {
    std::string tickname, areaname, filename;
};

struct DupeCase {
    // Used as the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    std::vector<TickSpec> ticks;
    std::vector<std::string> dupes; // tick files in report order
};

class Dupes : public testing::TestWithParam<DupeCase> {};

TEST_P(Dupes, EachLaterTickOfAFileOnce) {
    const DupeCase &c = GetParam();
    PassRun r;
    // No files are put into In: whether a tick is a dupe is decided from the ticks alone.
    for (const TickSpec &t : c.ticks)
        r.tick("In", t.tickname, t.areaname, t.filename, "Tick " + t.tickname);
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 0);

    std::vector<std::string> reported;
    std::string report = r.dir.read("DUPES.$GV");
    const std::string label = "Tick file           : ";
    // Collects the tick names in report order. Each name runs from the end of the label to the
    // next \r, and starting again at at + 1 moves past the label just found.
    for (std::size_t at = report.find(label); at != std::string::npos;
         at = report.find(label, at + 1))
        reported.push_back(
            report.substr(at + label.size(), report.find('\r', at) - at - label.size()));
    EXPECT_EQ(reported, c.dupes);

    // files() returns sorted names, while the report may have another order, such as T4.TIC before
    // T3.TIC, so a sorted copy is compared.
    std::vector<std::string> moved = c.dupes;
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(r.files("Dupes"), moved);
    for (const TickSpec &t : c.ticks) {
        bool dupe = std::find(c.dupes.begin(), c.dupes.end(), t.tickname) != c.dupes.end();
        // Checks both directions: each dupe is marked and gone from In, and each other tick is
        // unmarked and still there for the later passes.
        EXPECT_EQ(r.processed(t.tickname), dupe) << t.tickname;
        EXPECT_EQ(r.has("In/" + t.tickname), !dupe) << t.tickname;
    }
}

// Which tick stays follows from sorting by area, then by file name as written, then by tick name.
// FILE.ZIP sorts before file.zip, so Y.TIC stays and X.TIC is the dupe, though the names count as
// equal. Dupes are reported file by file: T1.TIC leads A.ZIP and T2.TIC leads Z.ZIP, so A.ZIP's
// T4.TIC comes before Z.ZIP's T3.TIC. Ticks without a file name count as naming the same file.
INSTANTIATE_TEST_SUITE_P(
    DupePass, Dupes,
    testing::Values(DupeCase{"ThreeTicksOfOneFile",
                             {{"T3.TIC", "ALPHA", "FILE.ZIP"},
                              {"T1.TIC", "ALPHA", "FILE.ZIP"},
                              {"T2.TIC", "ALPHA", "FILE.ZIP"}},
                             {"T2.TIC", "T3.TIC"}},
                    DupeCase{"NamesComparedIgnoringCase",
                             {{"X.TIC", "ALPHA", "file.zip"}, {"Y.TIC", "ALPHA", "FILE.ZIP"}},
                             {"X.TIC"}},
                    DupeCase{"OneFileInTwoAreasFarApart",
                             {{"S1.TIC", "ALPHA", "SAME.ZIP"},
                              {"O1.TIC", "BETA", "OTHER1.ZIP"},
                              {"O2.TIC", "BETA", "OTHER2.ZIP"},
                              {"O3.TIC", "DELTA", "OTHER3.ZIP"},
                              {"S2.TIC", "GAMMA", "SAME.ZIP"}},
                             {"S2.TIC"}},
                    DupeCase{"GroupedByTheFirstTickOfTheirName",
                             {{"T1.TIC", "ALPHA", "A.ZIP"},
                              {"T2.TIC", "ALPHA", "Z.ZIP"},
                              {"T3.TIC", "BETA", "Z.ZIP"},
                              {"T4.TIC", "GAMMA", "A.ZIP"}},
                             {"T4.TIC", "T3.TIC"}},
                    DupeCase{
                        "TicksWithoutAFileName",
                        {{"N3.TIC", "ALPHA", ""}, {"N1.TIC", "ALPHA", ""}, {"N2.TIC", "ALPHA", ""}},
                        {"N2.TIC", "N3.TIC"}}),
    [](const testing::TestParamInfo<DupeCase> &info) { return std::string(info.param.name); });

TEST(DupePass, NamelessTicksLeaveOneForTheBadPass) {
    PassRun r;
    r.tick("In", "N1.TIC", "ALPHA", "", "Nameless one");
    r.tick("In", "N2.TIC", "ALPHA", "", "Nameless two");
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 0);
    // The two empty names match, so N2.TIC goes as a dupe. N1.TIC is left, and the bad pass then
    // rejects it for having no file name.
    EXPECT_EQ(processbadtickfiles(r.stage), 0);
    EXPECT_EQ(r.files("Dupes"), std::vector<std::string>{"N2.TIC"});
    EXPECT_EQ(r.files("Bad"), std::vector<std::string>{"N1.TIC"});
    EXPECT_NE(r.dir.read("BAD.$GV").find(">Error              : No filename in tick file.\r\n"
                                         "Tick file           : N1.TIC\r\n"),
              std::string::npos);
}

TEST(DupePass, SplitHasNoFooter) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    r.run.settings.maxmsg = 2;
    // T1.TIC stays and the other three are dupes. With a limit of 2, T2 and T3 fill the announced
    // report and T4 begins a new one. The tick name also serves as the description, which is why
    // entry() repeats it at the end.
    for (const char *t : {"T1.TIC", "T2.TIC", "T3.TIC", "T4.TIC"})
        r.tick("In", t, "ALPHA", "FILE.ZIP", t);
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 0);
    publishmessages(r.run.announcer);
    auto entry = [](const std::string &tickname) {
        return "Tick file           : " + tickname +
               "\n"
               "Area                : ALPHA\n"
               "File origin         : 2:280/5555\n"
               "FILE.ZIP    "
               "       0"
               "            "
               " " +
               tickname + "\n" + SEPARATOR;
    };
    Message first = readmessage(r, 1);
    EXPECT_EQ(first.subject, "Arrived dupe tick files!");
    EXPECT_EQ(first.body, trimlines(DUPESHEAD + entry("T2.TIC") + entry("T3.TIC")));
    EXPECT_EQ(r.dir.read("DUPES.$GV"), crlf(DUPESHEAD + entry("T4.TIC")));
}

TEST(DupePass, NothingToDoWritesNoReport) {
    PassRun r;
    r.tick("In", "T1.TIC", "ALPHA", "ONE.ZIP", "One");
    r.tick("In", "T2.TIC", "BETA", "TWO.ZIP", "Two");
    r.file("In", "ONE.ZIP", 1);
    r.file("In", "TWO.ZIP", 2);
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 1);
    EXPECT_EQ(processbadtickfiles(r.stage), 1);
    EXPECT_FALSE(r.has("DUPES.$GV"));
    EXPECT_FALSE(r.has("BAD.$GV"));
    // Two ticks and two files: neither pass has moved anything.
    EXPECT_EQ(r.files("In").size(), 4u);
}

const std::string BADHEAD = "Today Garvelin processed the following Bad files.\n"
                            "A -1 means that the information couldn't be retrieved.\n"
                            "\n"
                            ">All File(s) are moved to the directory : C:\\Bad\\\n" +
                            SEPARATOR;

TEST(BadPass, VerdictsWithTheirSizesAndDates) {
    PassRun r;
    // G1 to G4 cover the combinations of a missing area, a missing name and a missing file, each
    // with its own error text; G5 is complete and must be left alone.
    r.tick("In", "G1.TIC", "ALPHA", "MISS.ZIP", "Missing");
    r.tick("In", "G2.TIC", "", "NOPE.ZIP", "Nope");
    r.tick("In", "G3.TIC", "", "HERE.ZIP", "Here it is");
    r.tick("In", "G4.TIC", "ALPHA", "", "Nameless");
    r.tick("In", "G5.TIC", "ALPHA", "OK.ZIP", "Fine");
    r.file("In", "HERE.ZIP", 1234);
    r.file("In", "OK.ZIP", 5);
    r.scan(INBOUND);
    EXPECT_EQ(processbadtickfiles(r.stage), 0);

    // Entries are sorted by area and then by file name, so the empty area comes first with HERE
    // before NOPE, followed by ALPHA with the empty name before MISS. Only HERE.ZIP exists, so
    // only its entry has a size and a date; the others show -1 set right in both columns.
    std::string expected = BADHEAD +
                           ">Error              : Empty field in tick file.\n"
                           "Tick file           : G3.TIC\n"
                           "Area                : \n"
                           "File origin         : 2:280/5555\n"
                           "HERE.ZIP    "
                           "    1234"
                           " Oct- 5-1996"
                           " Here it is\n" +
                           SEPARATOR +
                           ">Error              : No file found.\n"
                           "Tick file           : G2.TIC\n"
                           "Area                : \n"
                           "File origin         : 2:280/5555\n"
                           "NOPE.ZIP    "
                           "      -1"
                           "          -1"
                           " Nope\n" +
                           SEPARATOR +
                           ">Error              : No filename in tick file.\n"
                           "Tick file           : G4.TIC\n"
                           "Area                : ALPHA\n"
                           "File origin         : 2:280/5555\n"
                           "            "
                           "      -1"
                           "          -1"
                           " Nameless\n" +
                           SEPARATOR +
                           ">Error              : File not found.\n"
                           "Tick file           : G1.TIC\n"
                           "Area                : ALPHA\n"
                           "File origin         : 2:280/5555\n"
                           "MISS.ZIP    "
                           "      -1"
                           "          -1"
                           " Missing\n" +
                           SEPARATOR;
    EXPECT_EQ(r.dir.read("BAD.$GV"), crlf(expected));
    // HERE.ZIP goes along with its rejected tick, so five names are expected for four bad ticks.
    EXPECT_EQ(r.files("Bad"),
              (std::vector<std::string>{"G1.TIC", "G2.TIC", "G3.TIC", "G4.TIC", "HERE.ZIP"}));
    EXPECT_EQ(r.files("In"), (std::vector<std::string>{"G5.TIC", "OK.ZIP"}));
    EXPECT_FALSE(r.processed("G5.TIC"));
}

// Ticks whose names cannot be used are bad, each with its reason, and never dupes of each other:
// each entry shows the name its tick asked for, a long one on a line of its own above the head.
TEST(BadPass, UnusableNamesAreBadNeverDupes) {
    PassRun r;
    // The three names differ only after their eighth character. Cut to eight letters and an
    // extension they would be the same, so a comparison of shortened names would wrongly make
    // dupes of them.
    r.tick("In", "L1.TIC", "ALPHA", "verylongname1.zip", "First");
    r.tick("In", "L2.TIC", "ALPHA", "verylongname2.zip", "Second");
    r.tick("In", "L3.TIC", "ALPHA", "verylongname3.zip", "Third");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \x01B would be the single character 0x1B. The second name differs only in its
    // control character, and both are shown as A?B.ZIP.
    r.tick("In", "C1.TIC", "ALPHA",
           "A\x01"
           "B.ZIP",
           "Control");
    r.tick("In", "C2.TIC", "ALPHA",
           "A\x02"
           "B.ZIP",
           "Control too");
    r.file("In", "verylongname1.zip", 10);
    r.scan(INBOUND);
    EXPECT_EQ(processdupes(r.stage), 1);
    EXPECT_EQ(processbadtickfiles(r.stage), 0);
    EXPECT_FALSE(r.has("DUPES.$GV"));
    EXPECT_EQ(r.files("Dupes"), std::vector<std::string>{});
    EXPECT_EQ(r.files("Bad"),
              (std::vector<std::string>{"C1.TIC", "C2.TIC", "L1.TIC", "L2.TIC", "L3.TIC"}));
    // The file of a name that is not 8.3 is not seen: it stays where it is.
    EXPECT_EQ(r.files("In"), std::vector<std::string>{"verylongname1.zip"});
    // For a long name `head` holds the name on its own line and then 12 blanks, which keep the
    // size and date in their usual columns. Both are -1 here, even for verylongname1.zip, which
    // does exist with 10 bytes.
    auto entry = [](const std::string &reason, const std::string &tickname, const std::string &head,
                    const std::string &description) {
        return ">Error              : " + reason + "\nTick file           : " + tickname +
               "\nArea                : ALPHA\nFile origin         : 2:280/5555\n" + head +
               "      -1          -1 " + description + "\n" + SEPARATOR;
    };
    std::string controlled = "File name holds a control character.";
    std::string not83 = "File name is not a DOS 8.3 name.";
    // All five ticks name ALPHA, so the file name decides the order: names starting with a capital
    // A come before those starting with a small v.
    std::string expected = BADHEAD + entry(controlled, "C1.TIC", "A?B.ZIP     ", "Control") +
                           entry(controlled, "C2.TIC", "A?B.ZIP     ", "Control too") +
                           entry(not83, "L1.TIC", "verylongname1.zip\n            ", "First") +
                           entry(not83, "L2.TIC", "verylongname2.zip\n            ", "Second") +
                           entry(not83, "L3.TIC", "verylongname3.zip\n            ", "Third");
    EXPECT_EQ(r.dir.read("BAD.$GV"), crlf(expected));
}

struct PresenceCase {
    const char *name;
    // A plain function pointer is enough, because the lambdas in the cases capture nothing and
    // convert to it. It runs after the tick is written and before the scan.
    void (*make)(PassRun &); // puts something for FILE.ZIP / ABCDEFGHI.ZI into In
    std::string filename;    // as the tick names it
    bool bad;
    // Fits the cases where the name is usable but nothing suitable is found; a name that is not
    // 8.3 brings its own reason.
    std::string reason = "File not found.";
};

class Presence : public testing::TestWithParam<PresenceCase> {};

TEST_P(Presence, FileCountsAsThereWhenTheDirectorySearchFindsIt) {
    const PresenceCase &c = GetParam();
    PassRun r;
    r.tick("In", "T.TIC", "ALPHA", c.filename, "A file");
    c.make(r);
    r.scan(INBOUND);
    // T.TIC is the only tick, so one good verdict means no report and a result of 1.
    EXPECT_EQ(processbadtickfiles(r.stage), c.bad ? 0 : 1);
    EXPECT_EQ(r.has("Bad/T.TIC"), c.bad);
    if (c.bad) {
        EXPECT_NE(r.dir.read("BAD.$GV").find(">Error              : " + c.reason + "\r\n"),
                  std::string::npos);
    }
}

// A file whose name differs only in case counts as there. A symbolic link or a directory of the
// right name does not, and neither does a regular file whose name has nine letters before the dot.
INSTANTIATE_TEST_SUITE_P(
    BadPass, Presence,
    testing::Values(
        PresenceCase{"OtherCase", [](PassRun &r) { r.file("In", "file.zip", 3); }, "FILE.ZIP",
                     false},
        PresenceCase{"SymbolicLink",
                     [](PassRun &r) {
                         // The link's target is kept in Ticks, so In holds nothing but the link
                         // itself and the verdict rests on it.
                         r.file("Ticks", "REAL.ZIP", 3);
                         fs::create_symlink(r.dir.host("Ticks/REAL.ZIP"),
                                            r.dir.host("In/FILE.ZIP"));
                     },
                     "FILE.ZIP", true},
        PresenceCase{"DirectoryOfThatName",
                     [](PassRun &r) { fs::create_directory(r.dir.host("In/FILE.ZIP")); },
                     "FILE.ZIP", true},
        PresenceCase{"NameNotEightDotThree", [](PassRun &r) { r.file("In", "ABCDEFGHI.ZI", 3); },
                     "ABCDEFGHI.ZI", true, "File name is not a DOS 8.3 name."}),
    [](const testing::TestParamInfo<PresenceCase> &info) { return std::string(info.param.name); });

TEST(BadPass, SplitAnnouncesFullReport) {
    PassRun r;
    r.set(ANNOUNCEFILES, "Y");
    // Three missing files with a limit of 2 put G1 and G2 into the announced report and leave G3
    // in BAD.$GV.
    r.run.settings.maxmsg = 2;
    for (const char *t : {"G1.TIC", "G2.TIC", "G3.TIC"})
        r.tick("In", t, "ALPHA", std::string(t, 2) + ".ZIP", "Lost");
    r.scan(INBOUND);
    EXPECT_EQ(processbadtickfiles(r.stage), 0);
    publishmessages(r.run.announcer);
    auto entry = [](const std::string &name) {
        return ">Error              : File not found.\n"
               "Tick file           : " +
               name +
               ".TIC\n"
               "Area                : ALPHA\n"
               "File origin         : 2:280/5555\n" +
               name +
               ".ZIP      "
               "      -1"
               "          -1"
               " Lost\n" +
               SEPARATOR;
    };
    Message first = readmessage(r, 1);
    EXPECT_EQ(first.subject, "Arrived bad tick files!");
    EXPECT_EQ(first.body, trimlines(BADHEAD + entry("G1") + entry("G2")));
    EXPECT_EQ(r.dir.read("BAD.$GV"), crlf(BADHEAD + entry("G3")));
}

TEST(Passes, InboundStageHandlesEachTickOnce) {
    PassRun r;
    r.area("ALPHA", "Files of alpha");
    // Of two ticks for one file the one whose tick file name sorts first stays: D before K.
    r.tick("In", "D.TIC", "ALPHA", "A1.ZIP", "Known");
    r.tick("In", "K.TIC", "ALPHA", "A1.ZIP", "Dupe");
    r.tick("In", "B.TIC", "ALPHA", "LOST.ZIP", "Bad");
    r.tick("In", "U.TIC", "GAMMA", "G.ZIP", "Unknown");
    r.file("In", "A1.ZIP", 100);
    r.file("In", "G.ZIP", 5);
    r.scan(INBOUND);
    // Each pass marks the ticks it handles, and the next ones work on the same list: K.TIC goes as
    // a dupe, B.TIC as bad because LOST.ZIP is missing, and U.TIC to pending. That leaves D.TIC
    // for the known pass, and In ends up empty.
    EXPECT_EQ(processdupes(r.stage), 0);
    EXPECT_EQ(processbadtickfiles(r.stage), 0);
    EXPECT_EQ(processunknown(r.stage), 0);
    EXPECT_EQ(processknown(r.stage), 0);
    writeallfileslists(r.run.lists);

    EXPECT_EQ(r.files("In"), std::vector<std::string>{});
    EXPECT_EQ(r.files("Dupes"), std::vector<std::string>{"K.TIC"});
    EXPECT_EQ(r.files("Bad"), std::vector<std::string>{"B.TIC"});
    EXPECT_EQ(r.files("Pending"), (std::vector<std::string>{"G.ZIP", "U.TIC"}));
    EXPECT_EQ(r.files("Ticks"), std::vector<std::string>{"D.TIC"});
    EXPECT_EQ(r.files("Files/ALPHA"), std::vector<std::string>{"A1.ZIP"});
    std::string known = r.dir.read("KNOWN.$GV");
    EXPECT_NE(known.find("A1.ZIP"), std::string::npos);
    EXPECT_EQ(known.find("LOST.ZIP"), std::string::npos);
    EXPECT_EQ(known.find("G.ZIP"), std::string::npos);
    // The first and the last place found are the same, so A1.ZIP stands in the report exactly once
    // although two ticks named it.
    EXPECT_EQ(known.find("A1.ZIP"), known.rfind("A1.ZIP"));
}

} // namespace
