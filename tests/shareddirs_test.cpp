// Runs of different working directories (two configurations) that share directories take turns
// on what they share: the directories they take files from for the whole run, an all-files
// list's directory while the list is rewritten.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/pointsystem.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Holds the lock of a directory as another run would.
class HeldDirectory {
  public:
    // The lock belongs to the open file description, not to the process. O_CLOEXEC keeps a started
    // program from inheriting the descriptor, which would hold the lock on after release. If the
    // directory cannot be opened, fd is -1 and the flock check reports it.
    explicit HeldDirectory(const std::string &path)
        : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(flock(fd, LOCK_EX), 0) << path;
    }
    ~HeldDirectory() { release(); }
    // Closing the only descriptor drops the lock. Setting fd to -1 lets a test release early and
    // the destructor call this again without closing a number that may since belong to another
    // file.
    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

  private:
    int fd;
};

// Call this only after REQUIRE_FAKETIME, because without faketime the first word of the command
// would be empty.
std::vector<std::string> runcommand() {
    std::string faketime = programpath("faketime");
    return {faketime, "-f", FROZEN_TIME, GARVELIN_BINARY};
}

// NO_FAKE_STAT keeps faketime from altering the file times that stat gives. The ASAN_OPTIONS entry
// lets a build with AddressSanitizer start although faketime's library is preloaded ahead of the
// sanitizer's.
std::vector<std::string> runenvironment(const TempDir &dir) {
    return {"GARVELIN_DRIVE_C=" + dir.path(), "NO_FAKE_STAT=1", "PATH=/usr/bin:/bin",
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the test itself running.
#define REQUIRE_FAKETIME()                                                                         \
    if (programpath("faketime").empty())                                                           \
    GTEST_SKIP() << "faketime is not installed"

TEST(SharedDirectories, RunWaitsForTheInboundDirectory) {
    REQUIRE_FAKETIME();
    PointSystem point;
    // Taken before the run starts, so the run is certain to find the directory locked.
    HeldDirectory inbound(point.dir.host("In"));
    pid_t run = startprocess(runcommand(), point.dir.path(), runenvironment(point.dir),
                             point.dir.host("run.out"));
    const std::string waiting = "\nReading Garvelin configuration file." + std::string(DATE_LINE) +
                                "\nAnother Garvelin run is working in directory C:\\In\\, "
                                "waiting until it ends.";
    // The whole output must equal this text, so the run has reported nothing about either
    // directory by the time it waits.
    ASSERT_TRUE(waitfor([&] { return point.dir.read("run.out") == waiting; }))
        << point.dir.read("run.out");
    inbound.release();
    int status = waitprocess(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The pending directory is searched first, yet its line comes after the wait for the inbound
    // one: the search starts only when the lock is there.
    EXPECT_EQ(point.dir.read("run.out"), waiting +
                                             "\nNo tick files found in directory : C:\\Pending\\" +
                                             "\nNo tick files found in directory : C:\\In\\\n");
}

TEST(SharedDirectories, ListRewrittenOnlyWhenItsDirectoryIsFree) {
    REQUIRE_FAKETIME();
    PointSystem point;
    point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    // The run would create this directory itself, but a lock can be taken only on one that exists.
    fs::create_directories(point.dir.host("Files"));
    HeldDirectory lists(point.dir.host("Files"));
    pid_t run = startprocess(runcommand(), point.dir.path(), runenvironment(point.dir),
                             point.dir.host("run.out"));
    ASSERT_TRUE(waitfor(
        [&] { return point.dir.read("run.out").find("Adding description") != std::string::npos; }));
    // The text appears before the list is written, so a run that did not wait gets 300 ms to write
    // it and be caught.
    usleep(300'000);
    EXPECT_FALSE(point.dir.exists("Files/ALLFILES.LST")) << "written while another run held it";
    // With WNOHANG, 0 means that the child is still running; its process id would come back if it
    // had ended.
    EXPECT_EQ(waitpid(run, nullptr, WNOHANG), 0) << "ended while another run held the list";
    lists.release();
    int status = waitprocess(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(point.dir.read("Files/ALLFILES.LST")
                  .find("NODEDIFF.A12      10 Oct- 5-1996 Weekly diff\r\n"),
              std::string::npos);
    EXPECT_EQ(listing(point.dir, "Tick"), "ND000001.TIC");
}

// How often `word` stands in `text`.
int occurrences(const std::string &text, const std::string &word) {
    int count = 0;
    // The search goes on one character after the last hit, so overlapping matches count too: "aa"
    // stands twice in "aaa".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Two configurations in working directories A and B take files from the same inbound and
// pending directories, write the same list, message base and tick directory. Started together,
// they file, list and announce every file once.
TEST(SharedDirectories, TwoWorkingDirectoriesStartedTogether) {
    constexpr int FILES = 40;
    // How the two runs interleave differs from one start to the next, so the race is tried several
    // times, each on a fresh point system.
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        PointSystem point;
        // Both configurations are the same but for the log file, which each run keeps in its own
        // working directory.
        for (const char *wd : {"A", "B"})
            point.dir.write(std::string(wd) + "/Garvelin.cfg",
                            point.dir.read("Garvelin.cfg") +
                                crlf("LOGFILE C:\\" + std::string(wd) + "\\Garvelin.log\n"));
        for (int i = 0; i < FILES; ++i) {
            // The numbers 1000 to 1039 all have four digits, so no name is part of another and the
            // counts below stay exact.
            std::string name = "F" + std::to_string(1000 + i);
            // The division by 3 is tested first: 21 goes to FIDONEWS, while 7, 14, 28 and 35 go to
            // GAMES, the area without a definition.
            const char *area = i % 3 == 0 ? "FIDONEWS" : i % 7 == 0 ? "GAMES" : "NODEDIFF";
            point.tick("In/" + name + ".TIC", "Area " + std::string(area) + "\nFile " + name +
                                                  ".ZIP\nDesc File " + name + "\n");
            point.file("In/" + name + ".ZIP", name);
        }
        std::vector<std::string> command = {GARVELIN_BINARY};
        std::vector<std::string> environment = {"GARVELIN_DRIVE_C=" + point.dir.path()};
        // Both runs are started before either is waited for, otherwise they would simply follow
        // each other.
        pid_t a = startprocess(command, point.dir.host("A"), environment, point.dir.host("a.out"));
        pid_t b = startprocess(command, point.dir.host("B"), environment, point.dir.host("b.out"));
        int statusa = waitprocess(a), statusb = waitprocess(b);
        ASSERT_TRUE(WIFEXITED(statusa) && WEXITSTATUS(statusa) == 0) << point.dir.read("a.out");
        ASSERT_TRUE(WIFEXITED(statusb) && WEXITSTATUS(statusb) == 0) << point.dir.read("b.out");

        EXPECT_EQ(listing(point.dir, "In"), "");
        std::string lists = point.dir.read("Files/ALLFILES.LST");
        // The runs may share out the files between them in any way, so all messages are joined and
        // neither their number nor their order matters.
        std::string announced;
        for (const auto &message : fs::directory_iterator(point.dir.host("Mail")))
            announced += point.dir.read("Mail/" + message.path().filename().string());
        for (int i = 0; i < FILES; ++i) {
            std::string name = "F" + std::to_string(1000 + i);
            SCOPED_TRACE(name);
            bool known = !(i % 3 != 0 && i % 7 == 0);
            // Files of the undefined area stay in the pending directory and out of the list, but
            // are announced all the same. Each file holds its own name, so mixed-up contents show.
            std::string filed =
                known ? (i % 3 == 0 ? "Files/FidoNews/" : "Files/Nodediff/") + name + ".ZIP"
                      : "Pending/" + name + ".ZIP";
            EXPECT_EQ(point.dir.read(filed), name);
            EXPECT_EQ(occurrences(lists, name + ".ZIP"), known ? 1 : 0);
            // A count of 2 would mean that both runs announced the file, 0 that its announcement
            // was lost.
            EXPECT_EQ(occurrences(announced, name + ".ZIP"), 1);
        }
        // Neither run may take a file for bad or for a dupe because the other was at work on it.
        EXPECT_EQ(listing(point.dir, "Bad"), "");
        EXPECT_EQ(listing(point.dir, "Dupes"), "");
    }
}

} // namespace
