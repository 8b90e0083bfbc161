/*
 * Tests for the DOS-style file layer and the clock, run against real directories on the host.
 * PlatformTest makes a fresh temporary directory and maps it as drive C through an environment
 * variable, so a test can prepare files by host path and then reach them by DOS path, or the other
 * way round. Environment, working directory, umask and file size limit belong to the whole
 * process, so tests that change them put them back or work in a child process. Expectations on
 * case need a host file system that keeps names differing in case apart.
 */
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/stalefiles.h"
#include "platform/textbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// DOS matching: base and extension against fixed-width templates, "?" also matching the blank
// that fills a short part, "*" filling the rest of its part, case ignored, long parts cut.
TEST(DosMatch, MatchesAsTheDirectorySearchDoes) {
    // Base and extension are compared apart, cut to eight and three characters: "A.TICX" has the
    // extension "TIC" once cut, and "ABCDEFGHIJ" becomes "ABCDEFGH". In "A?C" the third place must
    // hold a C, so "AC" fails with a blank there. "*" without a dot asks for a blank extension, so
    // it takes README but not README.TXT.
    const struct {
        const char *pattern, *name;
        bool matches;
    } cases[] = {
        {"*.TIC", "a.tic", true},
        {"*.TIC", "ATIC", false},
        {"*.TIC", "A.TICX", true},
        {"FILE_ID.*", "file_id.diz", true},
        {"FILE_ID.*", "FILE_ID", true},
        {"FILE_ID.*", "FILE_ID2.DIZ", false},
        {"*", "README.TXT", false},
        {"*", "README", true},
        {"A?C.*", "ABC.ZIP", true},
        {"A?C.*", "AC.ZIP", false},
        {"A?.*", "A.ZIP", true},
        {"*.*", "X", true},
        {"ABCDEFGHIJ.Z", "ABCDEFGH.Z", true},
        {"GRVL????.TIC", "GRVL0001.TIC", true},
        {"GRVL????.TIC", "GRVL01.TIC", true},
        {"GRVL????.TIC", "GRVX0001.TIC", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dosmatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
        // The one-off function and the prepared pattern must give the same verdict, so both are
        // held to the same table.
        EXPECT_EQ(DosPattern(c.pattern).matches(c.name), c.matches) << c.pattern << " " << c.name;
    }
}

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be good once the variable is changed.
    ScopedEnv(const char *name, const std::string &value) : variable(name) {
        const char *old = std::getenv(name);
        if (old != nullptr)
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind empty, so later tests
    // find the environment as it was.
    ~ScopedEnv() {
        if (saved)
            setenv(variable, saved->c_str(), 1);
        else
            unsetenv(variable);
    }

  private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object;
    // string literals do.
    const char *variable;
    // Empty when the variable was not set at all, which differs from being set to an empty string.
    std::optional<std::string> saved;
};

// Makes a new directory under base and returns its path; the caller has to remove it. mkdtemp
// writes the chosen letters over the X characters in place, so it needs a writable buffer, and
// pattern holds the real name afterwards.
std::string maketempdir(const char *base) {
    std::string pattern = std::string(base) + "/garvelin-platform-XXXXXX";
    char *made = mkdtemp(pattern.data());
    if (made == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A temporary directory mapped as drive C.
class PlatformTest : public ::testing::Test {
  protected:
    // root is declared before drive and so is initialised first; with the members swapped, the
    // drive would be mapped to a string not yet constructed.
    PlatformTest() : root(maketempdir("/tmp")), drive("GARVELIN_DRIVE_C", root) {}
    // The tree goes first; the members are destroyed after this body, so the drive mapping is
    // restored last.
    ~PlatformTest() override { fs::remove_all(root); }

    // Takes the host's spelling: no case folding and no backslashes, so a test can check the exact
    // name on disk.
    std::string at(const std::string &relative) const { return root + "/" + relative; }

    // Creates missing parent directories and replaces an existing file. The bytes are written
    // untranslated, and the stream closes on return, so the content is in place for the next call.
    void writefile(const std::string &relative, const std::string &bytes) const {
        fs::create_directories(fs::path(at(relative)).parent_path());
        std::ofstream out(at(relative), std::ios::binary);
        out << bytes;
    }

    // Returns the bytes untranslated, so carriage returns show. A missing file gives an empty
    // string, just as an empty file does.
    std::string readfile(const std::string &relative) const {
        std::ifstream in(at(relative), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string root;
    ScopedEnv drive;
};

// Collects pieces until getline reports the end. A read error also stops the loop, so callers that
// care ask the reader's failed() afterwards.
std::vector<std::string> readall(TextReader &reader, std::size_t room) {
    std::vector<std::string> lines;
    std::string line;
    while (reader.getline(line, room))
        lines.push_back(line);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Case folding

TEST(CaseFolding, FoldsAsciiLettersOnly) {
    EXPECT_EQ(lowerascii('A'), 'a');
    EXPECT_EQ(lowerascii('Z'), 'z');
    // '[' follows 'Z' directly in ASCII, so this guards the upper end of the folded range.
    EXPECT_EQ(lowerascii('['), '[');
    EXPECT_EQ(lowerascii('\xC4'), '\xC4');
    EXPECT_TRUE(equalsignorecase("ReadMe.TXT", "README.txt"));
    // The two bytes differ by 0x20, exactly as the cases of an ASCII letter do, yet they must stay
    // different because only ASCII is folded.
    EXPECT_FALSE(equalsignorecase("\xC4.TXT", "\xE4.TXT"));
    EXPECT_FALSE(equalsignorecase("ABC", "ABCD"));
}

TEST(CaseFolding, CompareIsStrncasecmp) {
    // At most n characters count: "ABCx" and "abcy" are equal for 3 and differ at the fourth. A
    // string that ends earlier sorts first, so "AB" is below "ABC" even with n at 5. Folding has
    // to go to lower case: '_' is 0x5F, below 'a' (0x61) but above 'A' (0x41), so upper-casing
    // would turn the first result round.
    struct Case {
        const char *a, *b;
        std::size_t n;
        int sign;
    } cases[] = {
        {"PDN_UTIL", "PDNA", 12, -1}, // '_' sorts before the folded 'a'
        {"abc", "ABC", 3, 0},         {"ABCx", "abcy", 3, 0},
        {"ABCx", "abcy", 4, -1},      {"AB", "ABC", 5, -1},
        {"ABC", "AB", 5, 1},          {"Total amount", "TOTAL AMOUNT of", 12, 0},
        {"\xE4", "a", 1, 1}, // bytes above 127 compare unsigned and unfolded
    };
    for (const Case &c : cases) {
        int result = compareignorecase(c.a, c.b, c.n);
        // Reduces the result to -1, 0 or 1, since strncasecmp promises a sign and no particular
        // value.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b << " / " << c.n;
    }
}

// ---------------------------------------------------------------------------------------------
// Path mapping

struct PathCase {
    const char *dos, *host; // host relative to the drive's directory, "" for the directory itself
};

// Each case looked up alone and all of them looked up through one Disk give the same host path.
void expecthostpaths(const std::string &root, const std::vector<PathCase> &cases) {
    // One Disk serves the whole table, so nothing an earlier lookup leaves in it may change a
    // later answer.
    Disk together;
    for (const PathCase &c : cases) {
        // The drive's root is expected without a trailing slash.
        std::string expected = *c.host ? root + "/" + c.host : root;
        EXPECT_EQ(hostpath(c.dos), expected) << c.dos;
        EXPECT_EQ(together.hostpath(c.dos), expected) << c.dos << " looked up with the others";
    }
}

TEST_F(PlatformTest, HostPathMapping) {
    writefile("IN/A.TIC", "");
    writefile("Files/Readme.txt", "");
    // Three directories that differ in case alone, to show which one a DOS name picks when several
    // would fit.
    fs::create_directory(at("DUP"));
    fs::create_directory(at("dup"));
    fs::create_directory(at("Dup"));

    // A part found on disk takes the disk's spelling; one not found is kept as asked, as is what
    // follows it, so "nodir/sub/x" comes back unchanged. Repeated and trailing separators vanish,
    // and "C:files" starts at the drive's root. For "dUP" no spelling is exact, and "DUP" wins
    // because upper-case letters have the lower byte values.
    std::vector<PathCase> cases = {
        {"C:\\IN\\A.TIC", "IN/A.TIC"},
        {"c:/in/a.tic", "IN/A.TIC"},
        {"C:\\\\IN/\\/A.TIC", "IN/A.TIC"},
        {"C:\\in\\new.tic", "IN/new.tic"},
        {"C:\\nodir\\sub\\x", "nodir/sub/x"},
        {"C:\\IN\\", "IN"},
        {"C:files\\README.TXT", "Files/Readme.txt"},
        {"C:\\dup", "dup"}, // exact match wins
        {"C:\\Dup", "Dup"},
        {"C:\\dUP", "DUP"}, // else the first in name order
        {"C:\\", ""},
        {"C:", ""},
    };
    expecthostpaths(root, cases);
}

// As on DOS, ".." goes back one directory and never above the drive's root; "." stays.
TEST_F(PlatformTest, DotsNeverLeaveTheDrive) {
    writefile("IN/A.TIC", "");
    // ".." is worked out on the path itself, so it also works through directories that do not
    // exist: "new\sub" goes down two, the three ".." go back two and stop at the root, and "in" is
    // then found there as "IN".
    std::vector<PathCase> cases = {
        {"C:\\..\\X", "X"},
        {"C:\\..\\..\\X", "X"},
        {"C:..\\X", "X"},
        {"C:\\..", ""},
        {"C:/../../in/a.tic", "IN/A.TIC"},
        {"C:\\IN\\..\\..\\X", "X"},
        {"C:\\IN\\..\\IN\\A.TIC", "IN/A.TIC"},
        {"C:\\new\\sub\\..\\..\\..\\in", "IN"},
        {"C:\\.\\IN\\.\\A.TIC", "IN/A.TIC"},
        {"C:\\IN\\..\\", ""},
    };
    expecthostpaths(root, cases);
    // The drive is the directory itself, so its root is the host's.
    ScopedEnv slash("GARVELIN_DRIVE_D", "/");
    // A root that is itself "/" must not give "//tmp", nor become empty when ".." leads back to
    // it.
    EXPECT_EQ(hostpath("D:\\..\\tmp"), "/tmp");
    EXPECT_EQ(hostpath("D:\\tmp\\..\\.."), "/");
}

TEST_F(PlatformTest, HostPathWithoutDrive) {
    writefile("IN/A.TIC", "");
    // The same host path with every slash turned round: without a drive letter both separators
    // still work, and case is still ignored below the root.
    std::string backslashed = root;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(hostpath(backslashed + "\\in\\a.tic"), at("IN/A.TIC"));
    EXPECT_EQ(hostpath(root + "//in//"), at("IN"));

    std::string saved = fs::current_path();
    // The working directory belongs to the whole process. The checks up to the change back are
    // EXPECTs, which carry on after a failure, so the old directory is restored before the fixture
    // deletes this one.
    ASSERT_EQ(chdir(root.c_str()), 0);
    // A relative path stays relative: the case is put right, but no directory is put in front. The
    // next check shows a name not on disk passing through as written.
    EXPECT_EQ(hostpath("in\\a.tic"), "IN/A.TIC");
    EXPECT_EQ(hostpath("Garvelin.cfg"), "Garvelin.cfg");
    EXPECT_TRUE(dosexists("in\\A.tic"));
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(PlatformTest, UnmappedDriveFailsEverywhere) {
    writefile("A.TXT", "x");
    // Q is not set and R is set to an empty value; both count as unmapped, so an empty mapping
    // does not turn into the host's root.
    unsetenv("GARVELIN_DRIVE_Q");
    ScopedEnv empty("GARVELIN_DRIVE_R", "");
    for (const char *path : {"Q:\\A.TXT", "q:A.TXT", "Q:", "R:\\A.TXT"}) {
        EXPECT_EQ(hostpath(path), std::nullopt) << path;
        EXPECT_FALSE(dosexists(path)) << path;
    }
    EXPECT_TRUE(dosfindfiles("Q:\\*.*").empty());
    EXPECT_FALSE(dosdirexists("Q:\\"));
    EXPECT_FALSE(dosmkdir("Q:\\NEW"));
    EXPECT_EQ(doslength("Q:\\A.TXT"), -1);
    // The source exists, so it is the target's unmapped drive that makes this fail.
    EXPECT_FALSE(dosrename("C:\\A.TXT", "Q:\\A.TXT"));
    FileWriter writer;
    EXPECT_FALSE(writer.open("Q:\\B.TXT", WriteMode::truncate, true));
    TextReader reader;
    EXPECT_FALSE(reader.open("Q:\\A.TXT"));
    // A lower-case drive letter uses the same variable as the upper-case one.
    EXPECT_EQ(hostpath("c:\\A.TXT"), at("A.TXT"));
}

TEST(DosDirectory, DirectoryPart) {
    // The directory part runs through the last slash, backslash or drive colon and keeps it, so
    // directory plus file name gives the path back without adding a separator. Mixed separators
    // stay as written, and a bare name gives an empty directory.
    struct Case {
        const char *path, *directory;
    } cases[] = {
        {"C:\\IN\\A.TIC", "C:\\IN\\"},
        {"IN/A.TIC", "IN/"},
        {"A.TIC", ""},
        {"C:A.TIC", "C:"},
        {"C:\\", "C:\\"},
        {"\\x/y\\z", "\\x/y\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dosdirectory(c.path), c.directory) << c.path;
}

// ---------------------------------------------------------------------------------------------
// Directory search

class SearchTest : public PlatformTest {
  protected:
    // Adds directory S with ordinary names and names that break one rule each: a leading dot, nine
    // characters before the dot, two dots, a blank, a four-character extension, a trailing dot
    // with nothing after it, a wildcard in the name. The base fixture is already constructed, so
    // root and drive can be used here.
    SearchTest() {
        for (const char *name : {"A.TIC", "b.tic", ".H.TIC", "LONGNAME1.TIC", "TWO.DOT.TIC",
                                 "BL ANK.TIC", "X.TICK", "FILE_ID.DIZ", "FILE_ID", "FILE_ID.TXT",
                                 "FILE_IDS.DIZ", "README", "R1.TXT", "R12.TXT", "a.", "Q?.TXT"})
            writefile(std::string("S/") + name, "x");
        fs::create_directory(at("S/D.TIC"));
        // The target is relative to the link's own directory, so this link leads to the regular
        // file S/A.TIC and is still not to be found by a search. The next link leads nowhere.
        fs::create_symlink("A.TIC", at("S/C.TIC"));
        fs::create_symlink("nowhere", at("S/E.TIC"));
        // A named pipe is told apart by its type; opening one for reading would wait for a writer.
        mkfifo(at("S/F.TIC").c_str(), 0644);
    }
};

TEST_F(SearchTest, PatternsYieldRegularVisible83FilesInOrder) {
    using Names = std::vector<std::string>;
    // Names that are not plain 8.3 are left out before matching counts: X.TICK would fit "*.TIC"
    // once cut to three letters, yet it is missing, and LONGNAME1.TIC is not found even by its own
    // name. In the order, a shorter name comes before its extensions, and FILE_ID.TXT before
    // FILE_IDS.DIZ because '.' sorts below 'S'.
    struct Case {
        const char *pattern;
        Names names;
    } cases[] = {
        {"C:\\S\\*.TIC", {"A.TIC", "b.tic"}},
        {"c:/s/*.tic", {"A.TIC", "b.tic"}},
        {"C:\\S\\FILE_ID.*", {"FILE_ID", "FILE_ID.DIZ", "FILE_ID.TXT"}},
        {"C:\\S\\file_id.diz", {"FILE_ID.DIZ"}},
        {"C:\\S\\R?.TXT", {"R1.TXT"}},
        {"C:\\S\\R??.TXT", {"R1.TXT", "R12.TXT"}}, // "?" also matches the filling blank
        {"C:\\S\\*", {"FILE_ID", "README"}},       // no dot: names without an extension
        {"C:\\S\\*.*",
         {"A.TIC", "b.tic", "FILE_ID", "FILE_ID.DIZ", "FILE_ID.TXT", "FILE_IDS.DIZ", "R1.TXT",
          "R12.TXT", "README"}},
        {"C:\\S\\F*.D*", {"FILE_ID.DIZ", "FILE_IDS.DIZ"}},
        {"C:\\S\\*X.TIC", {"A.TIC", "b.tic"}}, // what follows "*" in a part is ignored
        {"C:\\S\\LONGNAME1.TIC", {}},
        {"C:\\S\\NOPE.*", {}},
        {"C:\\S\\", {}},
        {"C:\\NODIR\\*.*", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dosfindfiles(c.pattern), c.names) << c.pattern;
}

TEST_F(PlatformTest, SearchOrderIsUpperCasedNameThenBytes) {
    for (const char *name : {"b.TXT", "_X.TXT", "Z.TXT", "B.TXT", "a.TXT"})
        writefile(std::string("O/") + name, "");
    // '_' (0x5F) comes after 'Z' (0x5A) because names are compared in upper case; lower-casing
    // would put it first. "B.TXT" and "b.TXT" are equal that way, so their bytes decide and the
    // capital comes first.
    std::vector<std::string> expected = {"a.TXT", "B.TXT", "b.TXT", "Z.TXT", "_X.TXT"};
    EXPECT_EQ(dosfindfiles("C:\\O\\*.TXT"), expected);
    // A search for the first few gives the first few of that order.
    for (std::size_t most = 0; most <= expected.size() + 1; ++most) {
        // A new Disk for each limit, so no pass can lean on an earlier one. The limits run from 0,
        // which gives nothing, to 6, one more than there are files.
        Disk disk;
        std::vector<std::string> first(expected.begin(),
                                       expected.begin() + std::min(most, expected.size()));
        EXPECT_EQ(dosfindfiles(disk, "C:\\O\\*.TXT", false, most), first) << most;
    }
}

TEST_F(SearchTest, PresentMeansFoundBySearchExistsMeansAnyEntry) {
    // A search finds visible regular files alone, while existence accepts any entry, even a link
    // that leads nowhere, so the link itself is what counts. A path with a wildcard is neither: it
    // is not expanded here, although "*.TIC" has matches.
    struct Case {
        const char *path;
        bool present, exists;
    } cases[] = {
        {"C:\\S\\A.TIC", true, true},   {"C:\\s\\a.tic", true, true},
        {"C:\\S\\C.TIC", false, true},  {"C:\\S\\D.TIC", false, true},
        {"C:\\S\\E.TIC", false, true},  {"C:\\S\\F.TIC", false, true},
        {"C:\\S\\.H.TIC", false, true}, {"C:\\S\\LONGNAME1.TIC", false, true},
        {"C:\\S\\*.TIC", false, false}, {"C:\\S\\NONE.TIC", false, false},
        {"C:\\S\\", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dospresent(c.path), c.present) << c.path;
        EXPECT_EQ(dosexists(c.path), c.exists) << c.path;
    }
    EXPECT_TRUE(dosdirexists("C:\\s\\d.tic"));
    EXPECT_FALSE(dosdirexists("C:\\S\\A.TIC"));
}

// ---------------------------------------------------------------------------------------------
// File operations

TEST_F(PlatformTest, DirectoriesFilesAndLengths) {
    EXPECT_TRUE(dosmkdir("C:\\New"));
    // The host could hold both New and NEW; the call must refuse because DOS sees one name.
    EXPECT_FALSE(dosmkdir("C:\\NEW"));
    EXPECT_TRUE(dosdirexists("c:\\new\\"));
    // The parent is found in any case while the new directory keeps the spelling asked for, which
    // gives New/Sub on disk.
    EXPECT_TRUE(dosmkdir("C:\\new\\Sub"));
    EXPECT_TRUE(fs::is_directory(at("New/Sub")));

    writefile("New/F.BIN", std::string(1234, 'x'));
    EXPECT_EQ(doslength("C:\\NEW\\f.bin"), 1234);
    // -1 stands for a missing file, as 0 is the length of an empty one.
    EXPECT_EQ(doslength("C:\\NEW\\none"), -1);
    EXPECT_TRUE(dosremove("C:\\new\\F.BIN"));
    EXPECT_FALSE(dosexists("C:\\new\\F.BIN"));
    EXPECT_FALSE(dosremove("C:\\new\\F.BIN"));
    EXPECT_TRUE(dosfreespace().value_or(0) > 0);
}

TEST_F(PlatformTest, SameFile) {
    writefile("IN/A.ZIP", "a");
    writefile("IN/B.ZIP", "a");
    // A hard link: a second name for the same file, which counts as the same, unlike B.ZIP, which
    // merely has equal content.
    ASSERT_EQ(link(at("IN/A.ZIP").c_str(), at("IN/L.ZIP").c_str()), 0);
    EXPECT_TRUE(dossamefile("C:\\IN\\A.ZIP", "c:/in/a.zip"));
    EXPECT_TRUE(dossamefile("C:\\IN\\A.ZIP", "C:\\IN\\L.ZIP"));
    EXPECT_FALSE(dossamefile("C:\\IN\\A.ZIP", "C:\\IN\\B.ZIP"));
    // A file that is not there is not the same as anything, not even itself, so two failed lookups
    // must not compare equal.
    EXPECT_FALSE(dossamefile("C:\\IN\\NONE.ZIP", "C:\\IN\\NONE.ZIP"));
}

TEST_F(PlatformTest, RenameReplacesNoReplaceNeverDoes) {
    writefile("IN/A.ZIP", "new");
    writefile("AREA/A.ZIP", "old");
    EXPECT_TRUE(dosrename("C:\\IN\\a.zip", "C:\\AREA\\A.ZIP"));
    EXPECT_EQ(readfile("AREA/A.ZIP"), "new");
    EXPECT_FALSE(dosexists("C:\\IN\\A.ZIP"));
    // The source has just been moved away. The failure carries the system's own error text.
    Result<void> gone = dosrename("C:\\IN\\A.ZIP", "C:\\AREA\\B.ZIP");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.failure().reason, "No such file or directory");

    writefile("IN/B.ZIP", "second");
    // The taken name is spelled in another case, so the refusal has to come from a DOS lookup and
    // not from the host's exact name. Both files must keep their content afterwards.
    Result<void> taken = dosrenamenoreplace("C:\\IN\\B.ZIP", "C:\\area\\a.zip");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.failure().reason, "File exists");
    EXPECT_EQ(readfile("AREA/A.ZIP"), "new");
    EXPECT_EQ(readfile("IN/B.ZIP"), "second");
    EXPECT_TRUE(dosrenamenoreplace("C:\\IN\\B.ZIP", "C:\\AREA\\B.ZIP"));
    EXPECT_EQ(readfile("AREA/B.ZIP"), "second");
    EXPECT_FALSE(dosexists("C:\\IN\\B.ZIP"));
}

// A rename to a name found free: the directory is found in any case, the name taken as written,
// and an existing file of that name is never replaced.
TEST_F(PlatformTest, RenameToFreeNameKeepsItsSpelling) {
    writefile("MAIL/3.msg", "old");
    writefile("MAIL/.tmp", "new");
    // The caller's belief that the name is free is not relied on: with 3.msg there, the call fails
    // and the old message survives.
    EXPECT_FALSE(dosrenametofreename("C:\\mail\\.tmp", "C:\\mail\\3.msg"));
    EXPECT_EQ(readfile("MAIL/3.msg"), "old");
    EXPECT_TRUE(dosrenametofreename("C:\\mail\\.tmp", "C:\\mail\\4.msg"));
    EXPECT_EQ(readfile("MAIL/4.msg"), "new");
    EXPECT_FALSE(dosexists("C:\\MAIL\\.tmp"));
    EXPECT_FALSE(dosrenametofreename("C:\\MAIL\\4.msg", "Q:\\5.msg"));
}

// A real second file system, when /dev/shm is one (the fault suite makes renames fail with
// EXDEV everywhere else).
TEST_F(PlatformTest, CrossDeviceRename) {
    writefile("IN/A.ZIP", "a");
    struct stat here, there;
    // Differing device numbers prove two file systems. Without them the rename would simply
    // succeed, so the test is skipped.
    if (stat("/dev/shm", &there) != 0 || stat(root.c_str(), &here) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string other = maketempdir("/dev/shm");
    ScopedEnv d("GARVELIN_DRIVE_D", other);
    Result<void> renamed = dosrename("C:\\IN\\A.ZIP", "D:\\A.ZIP");
    ASSERT_FALSE(renamed);
    // The failure must be recognisable as a cross-device one, and the source must still be in
    // place with nothing made at the target.
    EXPECT_TRUE(crossdevice(renamed.failure()));
    EXPECT_TRUE(dosexists("C:\\IN\\A.ZIP"));
    EXPECT_FALSE(dosexists("D:\\A.ZIP"));
    fs::remove_all(other);
}

TEST_F(PlatformTest, FileTimeRoundTrip) {
    writefile("A.ZIP", "a");
    writefile("B.ZIP", "b");
    // struct tm counts years from 1900 and months from 0, and takes local time. With tm_isdst at
    // -1, mktime works out by itself whether summer time applied on that day.
    std::tm local{};
    local.tm_year = 1996 - 1900;
    local.tm_mon = 10 - 1;
    local.tm_mday = 5;
    local.tm_hour = 12;
    local.tm_min = 34;
    local.tm_sec = 56;
    local.tm_isdst = -1;
    // Setting a time needs just the two raw fields; the calendar fields stay untouched here and
    // are checked after reading the time back.
    FileTime stamp;
    stamp.rawseconds = std::mktime(&local);
    stamp.rawnanoseconds = 123456789;
    ASSERT_TRUE(dossetfiletime("C:\\a.zip", stamp));

    std::optional<FileTime> got = dosfiletime("C:\\A.ZIP");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->year, 1996);
    EXPECT_EQ(got->month, 10);
    EXPECT_EQ(got->day, 5);
    EXPECT_EQ(got->hour, 12);
    EXPECT_EQ(got->minute, 34);
    EXPECT_EQ(got->second, 56);
    // The nanoseconds must survive as well, which needs a host file system that stores times that
    // finely.
    EXPECT_EQ(got->rawnanoseconds, 123456789);

    // A time that was read can be given to another file as it is, without loss.
    ASSERT_TRUE(dossetfiletime("C:\\B.ZIP", *got));
    std::optional<FileTime> copied = dosfiletime("C:\\B.ZIP");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->rawseconds, got->rawseconds);
    EXPECT_EQ(copied->rawnanoseconds, got->rawnanoseconds);
    EXPECT_FALSE(dosfiletime("C:\\NONE.ZIP"));
    EXPECT_FALSE(dossetfiletime("C:\\NONE.ZIP", stamp));
}

// ---------------------------------------------------------------------------------------------
// Text reader

// The reader's pieces, and the same from the file's bytes read whole (dostextlines).
TEST_F(PlatformTest, TextReaderPieces) {
    // room counts as a buffer size does in fgets, so a piece holds at most room - 1 bytes: with 5,
    // "abcdefghij" and its line feed become "abcd", "efgh" and "ij" plus the line feed. NUL and
    // carriage return are dropped before that count, so "ab", two NULs and "cd" with room 3 still
    // cut cleanly into "ab" and "cd". A room of 1 leaves space for nothing and ends the reading at
    // once.
    struct Case {
        const char *name;
        // A std::string built with an explicit length where needed, because a plain literal would
        // end at its first NUL.
        std::string bytes;
        std::size_t room;
        std::vector<std::string> lines;
    } cases[] = {
        {"carriage returns dropped", "one\r\ntwo\r\n", WHOLE_LINE, {"one\n", "two\n"}},
        {"last line without line feed", "one\nlast", WHOLE_LINE, {"one\n", "last"}},
        {"pieces of room - 1", "abcdefghij\nxy\n", 5, {"abcd", "efgh", "ij\n", "xy\n"}},
        {"line feed left for the next piece", "abcd\n", 5, {"abcd", "\n"}},
        {"NUL dropped before cutting", std::string("ab\0\0cd\0\n", 8), 3, {"ab", "cd", "\n"}},
        {"CR dropped before cutting", "a\r\nb\r\r\rc\n", 3, {"a\n", "bc", "\n"}},
        {"Ctrl-Z ends the text",
         "a\nb\x1a"
         "c\n",
         WHOLE_LINE,
         {"a\n", "b"}},
        {"Ctrl-Z at a line start", "a\n\x1a\nmore\n", WHOLE_LINE, {"a\n"}},
        {"empty file", "", WHOLE_LINE, {}},
        {"room of one reads nothing", "abc\n", 1, {}},
    };
    for (const Case &c : cases) {
        writefile("T.TXT", c.bytes);
        TextReader reader;
        ASSERT_TRUE(reader.open("C:\\t.txt")) << c.name;
        EXPECT_EQ(readall(reader, c.room), c.lines) << c.name;
        // A leftover value shows that a failed getline empties the line instead of leaving the old
        // text for the caller to use twice.
        std::string line = "stale";
        EXPECT_FALSE(reader.getline(line, c.room)) << c.name; // the end stays the end
        EXPECT_EQ(line, "") << c.name;
        // Reaching the end, by Ctrl-Z too, is no failure; failed() keeps the two apart.
        EXPECT_FALSE(reader.failed()) << c.name;
        Result<FileBytes> file = readfilebytes("C:\\t.txt");
        ASSERT_TRUE(file) << c.name;
        // The whole-file read hands over raw bytes with carriage returns, NULs and Ctrl-Z in them;
        // dropping and cutting happen in dostextlines.
        EXPECT_EQ(file->bytes, c.bytes) << c.name;
        EXPECT_EQ(dostextlines(file->bytes, c.room), c.lines) << c.name;
    }
    Result<FileBytes> none = readfilebytes("C:\\NONE.TXT");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.failure().reason, "No such file or directory");
    fs::create_directories(at("DIR.TXT"));
    // A directory must be reported as an error and not pass for an empty file.
    Result<FileBytes> directory = readfilebytes("C:\\DIR.TXT");
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.failure().reason, "Is a directory");
}

// The reader takes the file in large pieces: a line end split between two of them, and NUL and
// Ctrl-Z bytes in a later piece, are treated as in a short file.
TEST_F(PlatformTest, TextReaderAcrossItsBuffer) {
    constexpr std::size_t LONG = 65535; // the carriage return ends the first 64 KiB
    writefile("BIG.TXT",
              std::string(LONG, 'a') + "\r\nbb" + std::string(1, '\0') + "b\r\ncc\x1a" + "dd\r\n");
    TextReader reader;
    ASSERT_TRUE(reader.open("C:\\BIG.TXT"));
    EXPECT_EQ(readall(reader, WHOLE_LINE),
              (std::vector<std::string>{std::string(LONG, 'a') + "\n", "bbb\n", "cc"}));

    // Opening again starts from the beginning, although this reader has already met Ctrl-Z.
    ASSERT_TRUE(reader.open("C:\\BIG.TXT"));
    std::vector<std::string> pieces = readall(reader, 80);
    // With room 80 a piece holds 79 bytes: 65535 / 79 gives 829 full pieces (65491 bytes), then 44
    // letters with the line feed, then "bbb" and "cc", 832 in all. The index LONG / 79 therefore
    // names the short rest of the first line.
    ASSERT_EQ(pieces.size(), LONG / 79 + 3);
    EXPECT_EQ(pieces[0], std::string(79, 'a'));
    EXPECT_EQ(pieces[LONG / 79], std::string(LONG % 79, 'a') + "\n");
    EXPECT_EQ(pieces[LONG / 79 + 1], "bbb\n");
    EXPECT_EQ(pieces.back(), "cc");
    EXPECT_FALSE(reader.failed());

    Result<FileBytes> file = readfilebytes("C:\\BIG.TXT");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->complete);
    // The 15 bytes after the letters are two for the line end, four for "bb", NUL and "b", two for
    // its line end, three for "cc" and Ctrl-Z, and four for "dd" and its line end. What follows
    // Ctrl-Z is thus still in the raw bytes.
    EXPECT_EQ(file->bytes.size(), LONG + 15);
    EXPECT_EQ(dostextlines(file->bytes, 80), pieces);
}

// Renames are seen at once, also where rename() changes nothing because both names are one file.
TEST_F(PlatformTest, RenamesAreSeenAtOnce) {
    writefile("D/A.ZIP", "a");
    writefile("D/B.ZIP", "b");
    fs::create_hard_link(at("D/B.ZIP"), at("D/L.ZIP"));
    ASSERT_TRUE(dospresent("C:\\D\\A.ZIP"));
    ASSERT_TRUE(dosrename("C:\\D\\A.ZIP", "C:\\D\\C.ZIP"));
    EXPECT_FALSE(dospresent("C:\\D\\A.ZIP"));
    EXPECT_TRUE(dospresent("C:\\D\\C.ZIP"));
    // Both names are links to one file, and POSIX rename then reports success and removes neither.
    // Taking success to mean that the old name is gone would be wrong here.
    ASSERT_TRUE(dosrename("C:\\D\\B.ZIP", "C:\\D\\L.ZIP"));
    EXPECT_TRUE(dospresent("C:\\D\\B.ZIP"));
    EXPECT_TRUE(dospresent("C:\\D\\L.ZIP"));
    // Source and target are the same entry written in two ways, so the file must still be there
    // afterwards.
    ASSERT_TRUE(dosrename("C:\\D\\..\\D\\C.ZIP", "C:\\D\\C.ZIP"));
    EXPECT_TRUE(dospresent("C:\\D\\C.ZIP"));
    ASSERT_TRUE(dosrenamenoreplace("C:\\D\\C.ZIP", "C:\\D\\E.ZIP"));
    EXPECT_FALSE(dospresent("C:\\D\\C.ZIP"));
    EXPECT_TRUE(dospresent("C:\\D\\E.ZIP"));
}

TEST_F(PlatformTest, NumberedNamesAsTheSearchFindsThem) {
    // Just two of these count: the others have two or five digits instead of four, the number
    // zero, a leading dot, another extension or a letter among the digits. The directory
    // GRVL0007.TIC does not count either.
    for (const char *name : {"GRVL0001.TIC", "grvl0003.tic", "GRVL03.TIC", "GRVL0000.TIC",
                             "GRVL12345.TIC", ".GRVL0005.TIC", "GRVL0006.TXT", "GRVL000A.TIC"})
        writefile(std::string("D/") + name, "x");
    fs::create_directories(at("D/GRVL0007.TIC"));
    EXPECT_EQ(dosnumberednames("C:\\D\\GRVL", ".TIC", 4), (std::vector<long>{1, 3}));
    // Without a fixed number of digits a leading zero rules a name out: "01.msg" is still there
    // when 1.msg is removed below, and 1 is then missing from the result.
    for (const char *name : {"1.msg", "01.msg", "10.MSG", "7.msg.bak"})
        writefile(std::string("M/") + name, "x");
    EXPECT_EQ(dosnumberednames("C:\\M\\", ".msg"), (std::vector<long>{1, 10}));
    EXPECT_TRUE(dosnumberednames("Q:\\", ".msg").empty());

    // Changes are counted at once.
    FileWriter created;
    // Numbers before are 1 and 10. Creating 2, renaming 10 to 11 and removing 1 gives 2 and 11;
    // the directory 5.msg adds nothing.
    ASSERT_TRUE(created.open("C:\\M\\2.msg", WriteMode::exclusive, false));
    ASSERT_TRUE(created.close());
    ASSERT_TRUE(dosrename("C:\\M\\10.MSG", "C:\\M\\11.MSG"));
    ASSERT_TRUE(dosremove("C:\\M\\1.msg"));
    ASSERT_TRUE(dosmkdir("C:\\M\\5.msg"));
    EXPECT_EQ(dosnumberednames("C:\\M\\", ".msg"), (std::vector<long>{2, 11}));
    EXPECT_EQ(dosnumberednames("C:\\D\\GRVL", ".TIC", 4), (std::vector<long>{1, 3}));
}

TEST_F(PlatformTest, TextReaderOpenFailures) {
    fs::create_directory(at("DIR"));
    TextReader reader;
    // After a failed open the reader counts as closed, and getline then simply returns false.
    EXPECT_FALSE(reader.open("C:\\DIR"));
    EXPECT_FALSE(reader.isopen());
    EXPECT_FALSE(reader.open("C:\\NONE.TXT"));
    std::string line;
    EXPECT_FALSE(reader.getline(line));
}

// ---------------------------------------------------------------------------------------------
// Writer

TEST_F(PlatformTest, WriterModes) {
    FileWriter text;
    // The last argument chooses text mode: every line feed becomes a carriage return and line
    // feed, through write and put alike.
    ASSERT_TRUE(text.open("C:\\T.TXT", WriteMode::truncate, true));
    text.write("a\nb\n\nc");
    text.put('\n');
    EXPECT_TRUE(text.ok());
    EXPECT_TRUE(text.close());
    EXPECT_EQ(readfile("T.TXT"), "a\r\nb\r\n\r\nc\r\n");

    FileWriter binary;
    // The other spelling must reach the existing T.TXT. Without text mode the line feed and NUL go
    // out unchanged: 11 bytes from before and 3 new ones make 14.
    ASSERT_TRUE(binary.open("C:\\t.txt", WriteMode::append, false));
    binary.write(std::string("\n\0\x01", 3));
    EXPECT_TRUE(binary.close());
    EXPECT_EQ(readfile("T.TXT"), std::string("a\r\nb\r\n\r\nc\r\n\n\0\x01", 14));

    FileWriter exclusive;
    // A refused exclusive open must leave the existing file uncut, and the same writer can be
    // opened again afterwards.
    EXPECT_FALSE(exclusive.open("C:\\T.TXT", WriteMode::exclusive, false));
    EXPECT_EQ(readfile("T.TXT").size(), 14u);
    ASSERT_TRUE(exclusive.open("C:\\NEW.TXT", WriteMode::exclusive, false));
    EXPECT_EQ(exclusive.path(), "C:\\NEW.TXT");
    EXPECT_TRUE(exclusive.close());
    EXPECT_FALSE(exclusive.close()); // nothing open any more

    FileWriter truncate;
    ASSERT_TRUE(truncate.open("C:\\T.TXT", WriteMode::truncate, false));
    EXPECT_TRUE(truncate.close());
    EXPECT_EQ(readfile("T.TXT"), "");
}

// Writes larger than the writer's buffer, and a line end translated where the buffer fills.
TEST_F(PlatformTest, WriterAcrossItsBuffer) {
    // The line feed comes after 65535 bytes, so its carriage return is the last byte of the first
    // 64 KiB and the line feed itself the first byte after it. The pair must stay together in
    // order, also in the next write, which passes two such lines in one call.
    std::string line = std::string(65535, 'x') + "\n";
    FileWriter writer;
    ASSERT_TRUE(writer.open("C:\\OUT.TXT", WriteMode::truncate, true));
    writer.write(line);
    writer.write(line + line);
    writer.put('y');
    EXPECT_TRUE(writer.close());
    std::string dosline = std::string(65535, 'x') + "\r\n";
    EXPECT_EQ(readfile("OUT.TXT"), dosline + dosline + dosline + "y");
}

TEST_F(PlatformTest, WriterCreatesWithModeLessUmask) {
    mode_t old = umask(027);
    FileWriter writer;
    ASSERT_TRUE(writer.open("C:\\M.TXT", WriteMode::truncate, false));
    writer.close();
    // Restored before the result is checked, as the mask applies to the whole process. Files are
    // asked for with 0666, and 0666 without the bits of 027 is 0640.
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(at("M.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PlatformTest, WriterMovesAndClosesOnDestruction) {
    {
        // The inner block ends the last writer's life before the file is read, so its destructor
        // has to write out and close.
        FileWriter first;
        ASSERT_TRUE(first.open("C:\\M.TXT", WriteMode::truncate, true));
        FileWriter second(std::move(first));
        EXPECT_FALSE(first.isopen());
        second.write("x\n");
        FileWriter third;
        // Text that second has accepted but not yet written out must pass over with the move, or
        // the first line would be lost.
        third = std::move(second);
        EXPECT_FALSE(second.isopen());
        EXPECT_EQ(third.path(), "C:\\M.TXT");
        third.write("y\n");
    }
    EXPECT_EQ(readfile("M.TXT"), "x\r\ny\r\n");
}

TEST_F(PlatformTest, TemporaryFilesAreHiddenAndUnique) {
    fs::create_directory(at("LIST"));
    FileWriter a, b;
    ASSERT_TRUE(a.opentemporary("C:\\list\\", true));
    ASSERT_TRUE(b.opentemporary("C:\\list\\", true));
    EXPECT_NE(a.path(), b.path());
    // path() keeps the directory as the caller spelled it, and the name starts with a dot, which
    // hides the file from a DOS search.
    EXPECT_EQ(a.path().rfind("C:\\list\\.", 0), 0u) << a.path();
    a.write("entry\n");
    EXPECT_TRUE(a.close());
    EXPECT_TRUE(b.close());
    EXPECT_TRUE(dosfindfiles("C:\\LIST\\*.*").empty());
    // The way a finished file gets its real name: write under the temporary name, close, then
    // rename without replacing. The other temporary file stays and is still not listed.
    EXPECT_TRUE(dosrenamenoreplace(a.path(), "C:\\LIST\\FILES.BBS"));
    EXPECT_EQ(readfile("LIST/FILES.BBS"), "entry\r\n");
    EXPECT_EQ(dosfindfiles("C:\\LIST\\*.*"), std::vector<std::string>{"FILES.BBS"});

    std::string saved = fs::current_path();
    ASSERT_EQ(chdir(root.c_str()), 0);
    FileWriter here;
    // An empty directory means the working directory, and the path is then the bare name. The
    // check that it exists has to come before the working directory is changed back.
    EXPECT_TRUE(here.opentemporary("", false));
    EXPECT_EQ(here.path().rfind(".", 0), 0u);
    EXPECT_TRUE(here.close());
    EXPECT_TRUE(dosexists(here.path()));
    ASSERT_EQ(chdir(saved.c_str()), 0);

    FileWriter nowhere;
    EXPECT_FALSE(nowhere.opentemporary("C:\\NODIR\\", false));
}

TEST_F(PlatformTest, UnnamedFileAppearsOnlyWhenPublished) {
    fs::create_directory(at("In"));
    FileWriter writer;
    ASSERT_TRUE(writer.openunnamed("C:\\in\\", true));
    writer.write("Area FILE_ID\n");
    // Pushes the text out to the file, so the directory is seen to be empty even though data has
    // been written.
    writer.flush();
    EXPECT_TRUE(fs::is_empty(at("In")));
    // Publishing gives the file its name, with the whole content in place, and closes the writer.
    EXPECT_TRUE(writer.publish("C:\\IN\\GRVL0001.TIC"));
    EXPECT_FALSE(writer.isopen());
    EXPECT_EQ(readfile("In/GRVL0001.TIC"), "Area FILE_ID\r\n");
    EXPECT_TRUE(dospresent("C:\\In\\GRVL0001.TIC"));

    // A name that is taken stays as it is, and nothing of the new file is left.
    ASSERT_TRUE(writer.openunnamed("C:\\In\\", false));
    writer.write("other");
    EXPECT_FALSE(writer.publish("C:\\In\\GRVL0001.TIC"));
    // A taken name fails the publishing, not the writing, so ok() stays true and tells the two
    // apart.
    EXPECT_TRUE(writer.ok());
    EXPECT_EQ(readfile("In/GRVL0001.TIC"), "Area FILE_ID\r\n");
    // One entry is the file from before: the failed attempt left no second one, not even under a
    // temporary name.
    EXPECT_EQ(std::distance(fs::directory_iterator(at("In")), fs::directory_iterator()), 1);
    EXPECT_FALSE(writer.openunnamed("C:\\NODIR\\", false));
}

TEST_F(PlatformTest, TemporaryNamesAreRecognisedExactly) {
    struct Case {
        const char *name;
        bool temporary;
    };
    // The form is ".gv", digits, "-", digits and nothing more, in lower case. Ten digits before
    // the dash pass and eleven fail; six after it pass and seven fail. Strictness matters because
    // removetemporaries deletes by this form, so a file that merely looks similar must not fit.
    const Case cases[] = {
        {".gv1234-5", true},
        {".gv1-999999", true},
        {".gv4294967295-0", true},
        {".gv-5", false},
        {".gv12-", false},
        {".gv12-1234567", false},
        {".gv12345678901-1", false},
        {".GV12-3", false},
        {"gv12-3", false},
        {".gv12-3.tmp", false},
        {".gv12_3", false},
        {".gv12-3x", false},
        {"..gv12-3", false},
        {".gv", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(istemporaryname(c.name), c.temporary) << c.name;

    FileWriter made;
    ASSERT_TRUE(made.opentemporary("C:\\", false));
    made.close();
    // Ties the two ends together: a name made by opentemporary must be recognised, or leftovers
    // would never be cleared away.
    EXPECT_TRUE(istemporaryname(fs::path(hostpath(made.path()).value()).filename())) << made.path();
}

TEST_F(PlatformTest, RemovesOnlyTemporaryFilesNeverLinks) {
    // Entries with a fitting name that are not plain files: this directory, and below a link to a
    // file and a link to a directory. All three must stay, and so must what the links lead to.
    fs::create_directories(at("In/.gv77-2"));
    std::ofstream(at("In/.gv77-1")) << "half a packet";
    std::ofstream(at("In/.gv78-123456")) << "";
    std::ofstream(at("In/.gv77-1.keep")) << "not ours";
    std::ofstream(at("In/GV1.pkt")) << "a packet";
    std::ofstream(at("outside.txt")) << "outside";
    fs::create_symlink(at("outside.txt"), at("In/.gv77-3"));
    fs::create_directories(at("Out"));
    std::ofstream(at("Out/.gv77-4")) << "x";
    fs::create_directory_symlink(at("Out"), at("In/.gv77-5"));

    // The removed files are returned as DOS paths, with the directory spelled as it was passed in.
    // Sorting first keeps the test free of any order within the directory.
    std::vector<std::string> removed = removetemporaries("C:\\in\\");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"C:\\in\\.gv77-1", "C:\\in\\.gv78-123456"}));
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(at("In")))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".gv77-1.keep", ".gv77-2", ".gv77-3", ".gv77-5",
                                              "GV1.pkt"}));
    EXPECT_TRUE(fs::exists(at("outside.txt")));
    EXPECT_TRUE(fs::exists(at("Out/.gv77-4")));
    EXPECT_TRUE(removetemporaries("C:\\In\\").empty());
    EXPECT_TRUE(removetemporaries("C:\\NODIR\\").empty());
    EXPECT_TRUE(removetemporaries("Q:\\").empty());

    std::string saved = fs::current_path();
    ASSERT_EQ(chdir(at("Out").c_str()), 0);
    // An empty directory stands for the working directory, so the names come back bare.
    EXPECT_EQ(removetemporaries(""), std::vector<std::string>{".gv77-4"});
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

// Several directories at once, some missing and some spelled in another case, give what each
// gives alone, in the order of the directories.
TEST_F(PlatformTest, TemporariesOfSeveralDirectories) {
    fs::create_directories(at("Files/Area1"));
    fs::create_directories(at("Files/AREA3"));
    std::ofstream(at("Files/Area1/.gv77-2")) << "";
    std::ofstream(at("Files/AREA3/.gv77-1")) << "";
    std::ofstream(at("Files/.gv77-9")) << "";
    // The result is compared without sorting: each directory holds one leftover, so their order is
    // that of the arguments. The missing area2 adds nothing and does not stop the ones after it.
    std::vector<std::string> removed = removetemporaries(std::vector<std::string>{
        "C:\\FILES\\AREA3\\", "C:\\files\\area2\\", "C:\\Files\\area1\\", "C:\\Files\\"});
    EXPECT_EQ(removed,
              (std::vector<std::string>{"C:\\FILES\\AREA3\\.gv77-1", "C:\\Files\\area1\\.gv77-2",
                                        "C:\\Files\\.gv77-9"}));
    EXPECT_FALSE(fs::exists(at("Files/AREA3/.gv77-1")));
}

// A temporary file of a run still working (here: this process, through another open file, as a
// run of another working directory would) is kept, also between its close and its rename; once
// its writer has let it go it counts as left behind.
TEST_F(PlatformTest, TemporaryOfARunStillWorkingIsKept) {
    fs::create_directories(at("In"));
    FileWriter writing;
    ASSERT_TRUE(writing.opentemporary("C:\\In\\", false));
    writing.write("half");
    EXPECT_TRUE(removetemporaries("C:\\In\\").empty());
    ASSERT_TRUE(writing.close());
    // Closing alone does not give the file up; otherwise another run could delete it in the gap
    // before it gets its real name.
    EXPECT_TRUE(removetemporaries("C:\\In\\").empty()) << "removed before its rename";
    ASSERT_TRUE(dosexists(writing.path()));

    FileWriter next = std::move(writing);
    EXPECT_TRUE(removetemporaries("C:\\In\\").empty()) << "the mark went with the move";
    // Opening another file makes the writer let go of its old temporary file, which from then on
    // can be removed.
    ASSERT_TRUE(next.open("C:\\In\\OTHER.TXT", WriteMode::truncate, false));
    std::vector<std::string> removed = removetemporaries("C:\\In\\");
    ASSERT_EQ(removed.size(), 1u);
    // "C:\In\" is six characters long, so the rest is the bare name.
    EXPECT_TRUE(istemporaryname(removed[0].substr(6))) << removed[0];
    EXPECT_TRUE(dosexists("C:\\In\\OTHER.TXT"));
}

// A file size limit makes the writes fail for real; the writer must notice.
TEST_F(PlatformTest, WriterReportsRealWriteFailure) {
    // The limit cannot be raised again by an ordinary process once lowered, so it is set in a
    // child and the tests that follow are not affected.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error, which is what the writer has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        FileWriter writer;
        if (!writer.open("C:\\BIG.TXT", WriteMode::truncate, true))
            _exit(10);
        for (int i = 0; i < 100; ++i)
            writer.write("0123456789012345678901234567890123456789\n");
        // Forces the buffered text out, so that ok() can show the failure before close. The 100
        // lines of 42 bytes, line end included, make 4200 bytes against a limit of 1000.
        writer.flush();
        bool failedbeforeclose = !writer.ok();
        bool closed = bool(writer.close());
        // _exit skips destructors and test reporting; a normal return would let the child delete
        // the directory the parent still needs. 0 means the failure was seen both before and by
        // close, 10 that the open failed, 11 anything else.
        _exit(failedbeforeclose && !closed ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The bytes up to the limit did reach the disk, which shows that the failure was a real one
    // part of the way through.
    EXPECT_EQ(fs::file_size(at("BIG.TXT")), 1000u);
}

// ---------------------------------------------------------------------------------------------
// Every lookup sees the directory as it is now

TEST_F(PlatformTest, LookupsSeeChangesMadeHere) {
    fs::create_directory(at("MSG"));
    // Asks before the file exists, so a "not found" that was remembered would show in the checks
    // after it is created.
    EXPECT_FALSE(dospresent("C:\\MSG\\1.MSG"));
    FileWriter writer;
    ASSERT_TRUE(writer.open("C:\\MSG\\1.msg", WriteMode::exclusive, false));
    // The file counts as present while its writer is still open, and under another case than it
    // was created with.
    EXPECT_TRUE(dospresent("C:\\MSG\\1.MSG"));
    EXPECT_EQ(dosfindfiles("C:\\MSG\\*.MSG"), std::vector<std::string>{"1.msg"});
    writer.close();

    EXPECT_TRUE(dosrename("C:\\MSG\\1.MSG", "C:\\MSG\\2.MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\1.MSG"));
    EXPECT_TRUE(dospresent("C:\\MSG\\2.MSG"));
    // After the rename the name on disk is the one given as the target, in capitals, not the old
    // lower-case spelling.
    EXPECT_EQ(hostpath("C:\\msg\\2.msg"), at("MSG/2.MSG"));

    ASSERT_TRUE(writer.opentemporary("C:\\MSG\\", false));
    writer.close();
    EXPECT_TRUE(dosrenamenoreplace(writer.path(), "C:\\MSG\\3.MSG"));
    EXPECT_TRUE(dospresent("C:\\MSG\\3.MSG"));

    EXPECT_TRUE(dosremove("C:\\MSG\\2.MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\2.MSG"));

    EXPECT_TRUE(dosmkdir("C:\\MSG\\Sub"));
    EXPECT_EQ(hostpath("C:\\msg\\SUB\\x"), at("MSG/Sub/x"));
}

TEST_F(PlatformTest, LookupsSeeChangesMadeOutside) {
    fs::create_directory(at("MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\1.MSG"));
    // Nothing fits yet, so the name comes back as asked. Once Readme.Txt is there, the same
    // question has to give the disk's spelling.
    EXPECT_EQ(hostpath("C:\\MSG\\README.TXT"), at("MSG/README.TXT"));

    writefile("MSG/1.MSG", "");
    writefile("MSG/Readme.Txt", "");
    EXPECT_TRUE(dospresent("C:\\MSG\\1.MSG"));
    EXPECT_EQ(hostpath("C:\\MSG\\README.TXT"), at("MSG/Readme.Txt"));

    fs::rename(at("MSG/1.MSG"), at("MSG/2.MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\1.MSG"));
    EXPECT_TRUE(dospresent("C:\\MSG\\2.MSG"));

    fs::remove(at("MSG/2.MSG"));
    // The same name now belongs to a directory, so the kind of entry has to be looked at afresh
    // along with the name.
    fs::create_directory(at("MSG/2.MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\2.MSG"));

    // A directory replaced by another of the same name is read afresh.
    fs::remove_all(at("MSG"));
    writefile("MSG/7.MSG", "");
    EXPECT_TRUE(dospresent("C:\\MSG\\7.MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\README.TXT"));
}

TEST_F(PlatformTest, ChangesMadeOutsideAndHereAreBothSeen) {
    fs::create_directory(at("MSG"));
    EXPECT_FALSE(dospresent("C:\\MSG\\5.MSG"));
    // Made behind the layer's back, just before the layer creates a file of its own in the same
    // directory. Noting its own change must not make it miss this one.
    writefile("MSG/5.MSG", "");
    FileWriter writer;
    ASSERT_TRUE(writer.open("C:\\MSG\\1.MSG", WriteMode::exclusive, false));
    EXPECT_TRUE(dospresent("C:\\MSG\\1.MSG"));
    EXPECT_TRUE(dospresent("C:\\MSG\\5.MSG"));
    EXPECT_EQ(dosfindfiles("C:\\MSG\\*.MSG"), (std::vector<std::string>{"1.MSG", "5.MSG"}));
}

TEST_F(PlatformTest, LookupsFollowTheDriveMapping) {
    std::string other = maketempdir("/tmp");
    writefile("IN/A.TIC", "");
    fs::create_directories(other + "/IN");
    EXPECT_TRUE(dospresent("C:\\IN\\A.TIC"));
    {
        // The same DOS path leads to another host directory inside this block and back to the
        // first after it, so an answer must not outlive the mapping it was found under.
        ScopedEnv remapped("GARVELIN_DRIVE_C", other);
        EXPECT_FALSE(dospresent("C:\\IN\\A.TIC"));
    }
    EXPECT_TRUE(dospresent("C:\\IN\\A.TIC"));
    fs::remove_all(other);
}

// ---------------------------------------------------------------------------------------------
// Clock

TEST(SystemClock, WaitsAndTellsLocalTime) {
    SystemClock clock;
    // The steady clock cannot be set back or forward, so the measured wait is real. There is no
    // upper bound, as the system may wake the process late.
    auto start = std::chrono::steady_clock::now();
    clock.wait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime t = clock.now();
    // struct tm counts years from 1900 and months from 0, while DateTime holds the full year and
    // months from 1.
    EXPECT_EQ(t.year, local.tm_year + 1900);
    EXPECT_EQ(t.month, local.tm_mon + 1);
    EXPECT_EQ(t.day, local.tm_mday);
}
