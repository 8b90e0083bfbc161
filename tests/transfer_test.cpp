/*
 * Moves files between two scratch directories that stand for drives C and D, and checks the texts
 * on a recording terminal, the files on the host and the size and date given back. The fixture
 * puts A.ZIP and A.TIC into c/In and makes c the current directory; its move() passes a pair of
 * paths to copyorrename, and the parameterised suites supply the spellings of those paths. Tests
 * that lower a process limit or mount a file system do so in a forked child, which answers through
 * its exit code or a file in the scratch directory.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "process/transfer.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// 5 October 1996, 13:14:15 local time.
std::time_t october5() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 96 and 9 give October 1996.
    t.tm_year = 96;
    t.tm_mon = 9;
    t.tm_mday = 5;
    t.tm_hour = 13;
    t.tm_min = 14;
    t.tm_sec = 15;
    // -1 makes mktime find out whether summer time was in force; a fixed 0 would be an hour off in
    // zones that still had it that day.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

void setmtime(const fs::path &file, std::time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    // A failed ASSERT_EQ leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

struct stat statof(const fs::path &file) {
    // lstat describes a symbolic link itself, not the file it points to.
    struct stat status {};
    lstat(file.c_str(), &status);
    return status;
}

// Names in a directory that begin with "." (temporary files left behind).
std::vector<std::string> hiddenfiles(const fs::path &directory) {
    std::vector<std::string> hidden;
    std::error_code ignored;
    // With an error code given, a directory that cannot be opened yields an empty list instead of
    // an exception. The iterator leaves out "." and "..", so a leading dot belongs to a real
    // entry.
    for (const auto &entry : fs::directory_iterator(directory, ignored))
        if (entry.path().filename().string()[0] == '.')
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

const std::string CONTENT = "PKZIP";

class Transfer : public ::testing::Test {
  protected:
    Transfer() {
        dir.mkdir("c/In");
        dir.mkdir("c/Files");
        dir.mkdir("d/Files");
        dir.write("c/In/A.ZIP", CONTENT);
        setmtime(dir.path("c/In/A.ZIP"), october5());
        dir.write("c/In/A.TIC", "Area GAMES\n");
        tick.tickfilename = "A.TIC";
        tick.filename = "A.ZIP";
        previous = fs::current_path();
        // Paths without a drive letter start from here: In\A.ZIP is c/In/A.ZIP.
        fs::current_path(dir.path("c"));
    }
    // The body runs before the members are destroyed, so the process has left the scratch
    // directory when dir goes.
    ~Transfer() override { fs::current_path(previous); }

    // The order of these members matters: c and d take their paths from dir, and run is given
    // clock and terminal.
    ScratchDir dir;
    DriveMapping c{'C', dir.path("c")};
    DriveMapping d{'D', dir.path("d")};
    FixedClock clock{DateTime{}};
    RecordingTerminal terminal;
    ::Run run{clock, terminal};
    fs::path previous;
    // The tick whose file and tick file the tests move: their names are the names shown.
    Tick tick;

    // The name shown comes from tick and not from sourcepath, so a move of C:\In\NONE.ZIP still
    // announces A.ZIP.
    Moved move(const std::string &sourcepath, const std::string &targetpath, int typefile = 0) {
        return copyorrename(run.disk, run.console,
                            typefile == 1 ? tick.tickfilename : tick.filename, sourcepath,
                            targetpath, typefile);
    }
};

struct MoveCase {
    std::string source;
    std::string target;
    std::string hosttarget; // relative to the scratch directory
    bool copy;
};

// googletest finds this by argument type and uses it to name the case in a failure message.
void PrintTo(const MoveCase &m, std::ostream *out) {
    *out << m.source << " -> " << m.target;
}

class Moves : public Transfer, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, RenameOrCopyByDriveLetter) {
    const MoveCase &m = GetParam();
    // Taken before the move, as the source is gone afterwards. A rename keeps the inode, a copy
    // gets a new one.
    ino_t inode = statof(dir.path("c/In/A.ZIP")).st_ino;
    Moved moved = move(m.source, m.target);
    EXPECT_EQ(terminal.texts, std::vector<std::string>{"\nA.ZIP moving to " + m.target});
    EXPECT_FALSE(dir.exists("c/In/A.ZIP"));
    EXPECT_EQ(dir.read(m.hosttarget), CONTENT);
    struct stat target = statof(dir.path(m.hosttarget));
    EXPECT_EQ(target.st_ino != inode, m.copy);
    EXPECT_EQ(target.st_mtim.tv_sec, october5());
    EXPECT_EQ(moved.date, "Oct- 5-1996");
    EXPECT_EQ(moved.size, 5);
    EXPECT_TRUE(hiddenfiles(dir.path(m.hosttarget).parent_path()).empty());
}

// A copy is expected only where both paths have a drive letter and the letters differ without
// regard to case. In\A.ZIP to D: is renamed, although it ends up under another mapped directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, Moves,
    ::testing::Values(MoveCase{"C:\\In\\A.ZIP", "D:\\Files\\A.ZIP", "d/Files/A.ZIP", true},
                      MoveCase{"c:\\In\\A.ZIP", "C:\\Files\\A.ZIP", "c/Files/A.ZIP", false},
                      MoveCase{"In\\A.ZIP", "D:\\Files\\A.ZIP", "d/Files/A.ZIP", false},
                      MoveCase{"C:\\In\\A.ZIP", "Files\\A.ZIP", "c/Files/A.ZIP", false},
                      MoveCase{"C:\\In\\A.ZIP", "C:\\Files\\A.ZIP", "c/Files/A.ZIP", false}));

class Overwrites : public Transfer, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Overwrites, ReplaceAnyExistingTarget) {
    const MoveCase &m = GetParam();
    dir.write(m.hosttarget, "an older or newer file");
    // The old target is dated 365 days after the source, so it is replaced although it is the
    // newer one; the text "with newer file" appears all the same.
    setmtime(dir.path(m.hosttarget), october5() + 86400 * 365);
    move(m.source, m.target);
    EXPECT_EQ(terminal.texts,
              (std::vector<std::string>{"\nA.ZIP moving to " + m.target,
                                        "\nOverwriting " + m.target + " with newer file."}));
    EXPECT_EQ(dir.read(m.hosttarget), CONTENT);
    EXPECT_FALSE(dir.exists("c/In/A.ZIP"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Overwrites,
    ::testing::Values(MoveCase{"C:\\In\\A.ZIP", "D:\\Files\\A.ZIP", "d/Files/A.ZIP", true},
                      MoveCase{"C:\\In\\A.ZIP", "C:\\Files\\A.ZIP", "c/Files/A.ZIP", false}));

TEST_F(Transfer, TickFileMoveRecordsNoValues) {
    for (const char *target : {"D:\\Files\\A.TIC", "C:\\Files\\A.TIC"}) {
        // Written anew in each round, because the round before moved it away: first by copy to D,
        // then by rename within C.
        dir.write("c/In/A.TIC", "Area GAMES\n");
        Moved moved = move("C:\\In\\A.TIC", target, 1);
        EXPECT_EQ(moved.date, "-1") << target;
        EXPECT_EQ(moved.size, -1) << target;
        EXPECT_EQ(terminal.texts.back(), std::string("\nA.TIC moving to ") + target);
        EXPECT_FALSE(dir.exists("c/In/A.TIC"));
    }
    EXPECT_EQ(dir.read("d/Files/A.TIC"), "Area GAMES\n");
    EXPECT_EQ(dir.read("c/Files/A.TIC"), "Area GAMES\n");
}

TEST_F(Transfer, MissingDirectoriesAreCreatedOutermostFirst) {
    move("C:\\In\\A.ZIP", "D:\\New\\Area1\\A.ZIP");
    EXPECT_EQ(terminal.texts, (std::vector<std::string>{"\nA.ZIP moving to D:\\New\\Area1\\A.ZIP",
                                                        "\nDirectory D:\\New created.",
                                                        "\nDirectory D:\\New\\Area1 created."}));
    EXPECT_EQ(dir.read("d/New/Area1/A.ZIP"), CONTENT);
}

// A target whose directory is there in any form makes no directory: the look-up of the target
// finds it in another spelling, through a symbolic link or behind a "..".
TEST_F(Transfer, TargetDirectoryThereInAnyFormIsNotMade) {
    fs::create_directory_symlink(dir.path("c/Files"), dir.path("c/Linked"));
    const char *const targets[] = {"C:\\FILES\\A.ZIP", "C:\\Linked\\A.ZIP",
                                   "C:\\Files\\Sub\\..\\A.ZIP"};
    for (const char *target : targets) {
        // Without this, the file left by the round before would add an "Overwriting" text.
        fs::remove(dir.path("c/Files/A.ZIP"));
        dir.write("c/In/A.ZIP", CONTENT);
        terminal.texts.clear();
        move("C:\\In\\A.ZIP", target);
        EXPECT_EQ(terminal.texts,
                  std::vector<std::string>{std::string("\nA.ZIP moving to ") + target});
        EXPECT_EQ(dir.read("c/Files/A.ZIP"), CONTENT) << target;
        EXPECT_FALSE(dir.exists("c/In/A.ZIP")) << target;
    }
    EXPECT_FALSE(dir.exists("c/Files/Sub"));
    EXPECT_TRUE(fs::is_symlink(dir.path("c/Linked")));
}

// The parameter is the target: D takes the copy route, C the rename route.
class UnusableSources : public Transfer, public ::testing::WithParamInterface<const char *> {};

// A missing source, and a source that is a symbolic link, are not found: nothing is created
// and nothing is touched.
TEST_P(UnusableSources, AreNotFound) {
    dir.write("secret", "private");
    fs::create_symlink(dir.path("secret"), dir.path("c/In/LINK.ZIP"));
    for (const char *source : {"C:\\In\\NONE.ZIP", "C:\\In\\LINK.ZIP"}) {
        terminal.texts.clear();
        Moved moved = move(source, GetParam());
        EXPECT_EQ(terminal.texts,
                  (std::vector<std::string>{std::string("\nA.ZIP moving to ") + GetParam(),
                                            std::string("\nError could not find file : ") + source +
                                                "!"}));
        EXPECT_EQ(moved.size, -1);
        EXPECT_EQ(moved.date, "-1");
    }
    // New must not exist on either drive: the source is looked for before target directories are
    // made.
    EXPECT_FALSE(dir.exists("d/New"));
    EXPECT_FALSE(dir.exists("c/New"));
    EXPECT_TRUE(fs::is_symlink(dir.path("c/In/LINK.ZIP")));
    EXPECT_EQ(dir.read("secret"), "private");
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableSources,
                         ::testing::Values("D:\\New\\A.ZIP", "C:\\New\\A.ZIP"));

TEST_F(Transfer, FileThatIsItsOwnTargetStaysWhereItIs) {
    // E is mapped to the same host directory as C, so the second target reaches the source itself
    // through another drive letter. The first does so by letter case.
    DriveMapping same{'E', dir.path("c")};
    for (const char *target : {"C:\\IN\\a.zip", "E:\\In\\A.ZIP"}) {
        terminal.texts.clear();
        Moved moved = move("C:\\In\\A.ZIP", target);
        EXPECT_EQ(terminal.texts,
                  std::vector<std::string>{std::string("\nA.ZIP moving to ") + target});
        EXPECT_EQ(dir.read("c/In/A.ZIP"), CONTENT) << target;
        EXPECT_EQ(moved.date, "Oct- 5-1996");
        EXPECT_EQ(moved.size, 5);
    }
    EXPECT_TRUE(hiddenfiles(dir.path("c/In")).empty());
}

struct DateCase {
    unsigned m, d, y;
    const char *text;
};

TEST(StoreFileDate, MonthNameDayAndYear) {
    // A one-digit day is padded with a space, and months 0 and 13 give "-1". The years 1980 and
    // 2107 are the ends of the DOS date range.
    for (DateCase c : {DateCase{10, 5, 1996, "Oct- 5-1996"}, DateCase{6, 17, 1996, "Jun-17-1996"},
                       DateCase{1, 1, 1980, "Jan- 1-1980"}, DateCase{12, 31, 2107, "Dec-31-2107"},
                       DateCase{0, 5, 1996, "-1"}, DateCase{13, 5, 1996, "-1"}}) {
        EXPECT_EQ(storefiledate(c.m, c.d, c.y), c.text);
    }
}

// Runs `body` in a child process and gives its exit code (-1 when it did not exit normally).
template <typename Body> int inchild(Body body) {
    pid_t child = fork();
    // _exit skips destructors, so the child does not run the fixture's clean-up on directories
    // that the parent still uses.
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Transfer, FailedCopyLeavesSourceAndOldTarget) {
    std::string big;
    // 204800 bytes are twice the limit set below, so the copy fails midway. The pattern repeats
    // every 23 bytes, which divides no power of two, so a shifted block would show.
    for (int i = 0; i < 200 * 1024; ++i)
        big += static_cast<char>('a' + i % 23);
    dir.write("c/In/A.ZIP", big);
    dir.write("d/Files/A.ZIP", "old");
    int result = inchild([&] {
        // By default this signal ends the process. Ignored, it lets the write fail with an error,
        // which copyfile can then handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100 * 1024, 100 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        return copyfile(run.disk, run.console, "C:\\In\\A.ZIP", "D:\\Files\\A.ZIP", 0).status;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.read("c/In/A.ZIP"), big);
    EXPECT_EQ(dir.read("d/Files/A.ZIP"), "old");
    EXPECT_TRUE(hiddenfiles(dir.path("d/Files")).empty());
}

// A rename between two host file systems is made by the copy. The child mounts a tmpfs over
// C:\Mnt in a mount namespace of its own and writes what it found into the scratch directory.
TEST_F(Transfer, MoveAcrossFileSystemsIsACopy) {
    dir.mkdir("c/Mnt");
    // Differs from 0 and from the -1 of inchild, so a child without the needed rights leads to a
    // skip and not a failure.
    constexpr int NO_MOUNT = 77;
    fs::path mount = dir.path("c/Mnt");
    int result = inchild([&] {
        // Making the mounts private keeps the tmpfs from spreading to the host's namespace.
        if (unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=4m") != 0)
            return NO_MOUNT;
        dir.write("c/Mnt/A.ZIP", "old");
        Moved moved = move("C:\\In\\A.ZIP", "C:\\Mnt\\A.ZIP");
        // Expectations failing in the child would not reach the parent's test result, so the
        // findings are strung together and compared there.
        std::string found;
        for (const std::string &text : terminal.texts)
            found += text + "|";
        found += dir.read("c/Mnt/A.ZIP") + "|";
        found += dir.exists("c/In/A.ZIP") ? "source kept|" : "source gone|";
        found += moved.date + "|" + std::to_string(moved.size) + "|";
        found +=
            statof(dir.path("c/Mnt/A.ZIP")).st_mtim.tv_sec == october5() ? "dated|" : "undated|";
        found += std::to_string(hiddenfiles(mount).size());
        // Lies outside the mount, as the contents of the tmpfs are seen only in the child's
        // namespace.
        dir.write("report", found);
        return 0;
    });
    if (result == NO_MOUNT)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_EQ(result, 0);
    EXPECT_EQ(dir.read("report"), "\nA.ZIP moving to C:\\Mnt\\A.ZIP|"
                                  "\nOverwriting C:\\Mnt\\A.ZIP with newer file.|"
                                  "PKZIP|source gone|Oct- 5-1996|5|dated|0");
}

} // namespace
