// The helpers of the crash-state tests: reading a run's changes from strace's output, and the
// disk states a power cut may leave after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/crashstate.h"
#include "support/fschanges.h"

namespace {

// strace -xx forms: every byte of a string or a descriptor's path as \xNN.
std::string hex(const std::string &text) {
    std::string escaped;
    // The bytes are taken as unsigned: a negative char would widen to an int that %02x prints with
    // eight digits, such as ffffffe9, which does not fit in `code`.
    for (unsigned char c : text) {
        // Room for the backslash, the x, two digits and the terminating zero.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        escaped += code;
    }
    return escaped;
}
std::string str(const std::string &text) {
    return "\"" + hex(text) + "\"";
}
// Only the path is escaped; the number and the angle brackets stay plain, so fd(3, "/r/J") gives
// 3<\x2f\x72\x2f\x4a>.
std::string fd(int number, const std::string &path) {
    return std::to_string(number) + "<" + hex(path) + ">";
}
// The directory named here must be the one readlines() passes as the working directory, since the
// relative names in the traces are resolved against it.
const std::string CWD = "AT_FDCWD<" + hex("/r") + ">";

// Drive /r with its inbound directory, one arrived file and the journal of an earlier run.
FileTree smalltree() {
    // Names map to file numbers and the bytes are kept per number, so a rename or a link leaves
    // the contents alone. Directories carry 0, which fileat() also gives for a missing name, so
    // real files count from 1.
    FileTree tree;
    tree.names = {
        {"/r", {true, 0}}, {"/r/In", {true, 0}}, {"/r/In/A.ZIP", {false, 1}}, {"/r/J", {false, 2}}};
    tree.files = {{1, {"a", 0}}, {2, {"J1\n", 0}}};
    // The next file a trace makes gets number 3; the expected changes below rely on that.
    tree.nextfile = 3;
    return tree;
}

// Puts a process id before each call, as strace -f does, and has the reader bring `tree` forward
// in place, so the caller can look at the end state as well as the changes. Writes to the log
// named in the last argument give no change.
std::vector<FsChange> readlines(const std::vector<std::string> &lines, FileTree &tree) {
    std::string trace;
    for (const std::string &line : lines)
        trace += "4711 " + line + "\n";
    return readchanges(trace, tree, "/r", {"/r/Garvelin.log"});
}

} // namespace

TEST(FsChanges, FollowsFilesByDescriptorAndNamesByPath) {
    FileTree tree = smalltree();
    // The first write goes through O_APPEND to a journal of three bytes, so it is expected at
    // offset 3. The O_TMPFILE file takes number 3 with no create change and gets its first name
    // from linkat. The first rename failed and gives nothing, while the same call after the mkdir
    // counts. The last write asked for 6 bytes but returned 4, so only "abcd" is expected. Files
    // outside /r give no change.
    std::vector<FsChange> changes = readlines(
        {"openat(" + CWD + ", " + str("J") + ", O_WRONLY|O_APPEND|O_CLOEXEC) = " + fd(3, "/r/J"),
         "write(" + fd(3, "/r/J") + ", " + str("T\t1\n") + ", 4) = 4",
         "fdatasync(" + fd(3, "/r/J") + ") = 0",
         "pwrite64(" + fd(3, "/r/J") + ", " + str("X") + ", 1, 0) = 1",
         "openat(" + CWD + ", " + str("/r/In") +
             ", O_WRONLY|O_CLOEXEC|O_TMPFILE, 0644) = " + fd(4, "/r/In/#99"),
         "write(" + fd(4, "/r/In/#99") + "(deleted), " + str("tick") + ", 4) = 4",
         "linkat(" + CWD + ", " + str("/proc/self/fd/4") + ", " + CWD + ", " + str("/r/In/G.TIC") +
             ", AT_SYMLINK_FOLLOW) = 0",
         "rename(" + str("In/A.ZIP") + ", " + str("Out/A.ZIP") +
             ") = -1 ENOENT (No such file or directory)",
         "mkdir(" + str("/r/Out") + ", 0777) = 0",
         "rename(" + str("In/A.ZIP") + ", " + str("Out/A.ZIP") + ") = 0",
         "openat(" + CWD + ", " + str("Out") +
             ", O_RDONLY|O_DIRECTORY|O_CLOEXEC) = " + fd(5, "/r/Out"),
         "fsync(" + fd(5, "/r/Out") + ") = 0",
         "openat(" + CWD + ", " + str("/etc/localtime") +
             ", O_RDONLY|O_CLOEXEC) = " + fd(6, "/etc/localtime"),
         "write(" + fd(1, "/dev/pts/0") + ", " + str("shown") + ", 5) = 5",
         "openat(" + CWD + ", " + str("Garvelin.log") +
             ", O_WRONLY|O_CREAT|O_APPEND, 0644) = " + fd(7, "/r/Garvelin.log"),
         "write(" + fd(7, "/r/Garvelin.log") + ", " + str("logged") + ", 6) = 6",
         "openat(" + CWD + ", " + str("In/.new") +
             ", O_WRONLY|O_CREAT|O_EXCL, 0644) = " + fd(8, "/r/In/.new"),
         "write(" + fd(8, "/r/In/.new") + ", " + str("abcdef") + ", 6) = 4",
         "unlinkat(" + CWD + ", " + str("/r/In/G.TIC") + ", 0) = 0",
         "+++ exited with 0 +++"},
        tree);
    struct Expected {
        FsChange::Kind kind;
        long file;
        std::string path, target, bytes;
        std::int64_t offset;
    };
    const std::vector<Expected> expected = {
        {FsChange::write, 2, "", "", "T\t1\n", 3},
        {FsChange::syncfile, 2, "", "", "", 0},
        {FsChange::write, 2, "", "", "X", 0},
        {FsChange::write, 3, "", "", "tick", 0},
        {FsChange::link, 3, "/r/In/G.TIC", "", "", 0},
        {FsChange::mkdir, 0, "/r/Out", "", "", 0},
        {FsChange::rename, 1, "/r/In/A.ZIP", "/r/Out/A.ZIP", "", 0},
        {FsChange::syncdir, 0, "/r/Out", "", "", 0},
        {FsChange::create, 4, "/r/In/.new", "", "", 0},
        {FsChange::write, 4, "", "", "abcd", 0},
        {FsChange::unlink, 3, "/r/In/G.TIC", "", "", 0},
    };
    // An assertion that ends the test here, because the loop indexes `changes` by the length of
    // `expected`.
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the traced call to a failure, which would otherwise show only differing values.
        SCOPED_TRACE(changes[i].call);
        EXPECT_EQ(changes[i].kind, expected[i].kind);
        EXPECT_EQ(changes[i].file, expected[i].file);
        EXPECT_EQ(changes[i].path, expected[i].path);
        EXPECT_EQ(changes[i].target, expected[i].target);
        EXPECT_EQ(changes[i].bytes, expected[i].bytes);
        EXPECT_EQ(changes[i].offset, expected[i].offset);
    }
    EXPECT_EQ(tree.files[tree.fileat("/r/J")].bytes, "X1\nT\t1\n");
    EXPECT_EQ(tree.fileat("/r/In/G.TIC"), 0);
    // Still the bytes of file 1: the rename moved its name, not its contents.
    EXPECT_EQ(tree.files[tree.fileat("/r/Out/A.ZIP")].bytes, "a");
}

// A trace the reader cannot follow fails loudly rather than giving changes that miss some.
TEST(FsChanges, RefusesWhatItCannotFollow) {
    // In order: a call that copies data without showing it, a string cut short with "...", a call
    // split by another process, and a rename that leaves /r.
    const std::vector<std::string> lines = {
        "copy_file_range(3, NULL, 4, NULL, 10, 0) = 10",
        "write(1" + std::string("<") + hex("/dev/null") + ">, " + str("abc") + "..., 9) = 9",
        "write(1, \"\\x61\", 1 <unfinished ...>",
        "rename(" + str("/r/In/A.ZIP") + ", " + str("/elsewhere/A.ZIP") + ") = 0",
    };
    for (const std::string &line : lines) {
        // A fresh tree for each line, since reading changes it.
        FileTree tree = smalltree();
        EXPECT_THROW(readlines({line}, tree), TraceError) << line;
    }
}

namespace {

// A file replaced through a synced temporary file, then a journal line, then a sync of the
// directory: changes 1 to 6.
TracedRun replacement() {
    TracedRun run;
    run.initial = smalltree();
    // The journal is known by its file number, not its path, so this must match /r/J in
    // smalltree().
    run.journal = {2};
    // The journal write starts at offset 3, right after "J1\n". No sync of the journal follows, so
    // that line can be lost even after change 6.
    run.changes = {{FsChange::create, 3, "/r/In/.tmp", "", "", 0, ""},
                   {FsChange::write, 3, "", "", "new", 0, ""},
                   {FsChange::syncfile, 3, "", "", "", 0, ""},
                   {FsChange::rename, 3, "/r/In/.tmp", "/r/In/A.ZIP", "", 0, ""},
                   {FsChange::write, 2, "", "", "J2\n", 3, ""},
                   {FsChange::syncdir, 0, "/r/In", "", "", 0, ""}};
    return run;
}

// "(none)" keeps a missing file apart from an empty one, which gives "".
std::string bytesat(const FileTree &tree, const std::string &path) {
    long file = tree.fileat(path);
    return file == 0 ? "(none)" : tree.files.at(file).bytes;
}

} // namespace

TEST(CrashState, NameChangesLastUntilTheirDirectoryIsSynced) {
    TracedRun run = replacement();
    // Entry i stands for change i + 1. After five changes the create and the rename are still at
    // risk: syncing the file in change 3 saves its bytes, not its name.
    EXPECT_EQ(unsyncednames(run, 5), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(unsyncednames(run, 6), std::vector<bool>(6, false));
}

TEST(CrashState, TreesOfTheVariants) {
    using Data = CrashState::Data;
    TracedRun run = replacement();
    std::vector<bool> unsynced = unsyncednames(run, 5);
    struct Case {
        const char *what;
        CrashState state;
        std::string file, temporary, journal;
    };
    // Each state is the number of changes made, the name changes lost (an empty list loses none)
    // and what becomes of file data. Cut after change 2 with data lost, the temporary file exists
    // but is empty, as its sync is change 3. A torn journal keeps half of the unsynced bytes,
    // rounded down: one of the three in "J2\n".
    const std::vector<Case> cases = {
        {"killed after the rename", {5, {}, Data::kept}, "new", "(none)", "J1\nJ2\n"},
        {"unsynced names and data lost", {5, unsynced, Data::synced}, "a", "(none)", "J1\n"},
        {"names kept, data lost before its sync", {2, {}, Data::synced}, "a", "", "J1\n"},
        {"names kept, data synced", {3, {}, Data::synced}, "a", "new", "J1\n"},
        {"journal torn", {5, {}, Data::journaltorn}, "new", "(none)", "J1\nJ"},
        {"journal lost", {5, {}, Data::journalsynced}, "new", "(none)", "J1\n"},
        // The rename is kept but its source was never created on this disk: it is not made.
        {"the temporary's creation lost alone",
         {5, {true, false, false, false, false}, Data::kept},
         "a",
         "(none)",
         "J1\nJ2\n"},
        {"after the directory sync, no name change is lost",
         {6, unsyncednames(run, 6), Data::synced},
         "new",
         "(none)",
         "J1\n"},
    };
    for (const Case &c : cases) {
        FileTree tree = crashtree(run, c.state);
        EXPECT_EQ(bytesat(tree, "/r/In/A.ZIP"), c.file) << c.what;
        EXPECT_EQ(bytesat(tree, "/r/In/.tmp"), c.temporary) << c.what;
        EXPECT_EQ(bytesat(tree, "/r/J"), c.journal) << c.what;
    }
    // Change 5 is the first write to the journal, so before it there is nothing unsynced to lose.
    EXPECT_FALSE(journalunsynced(run, 4));
    EXPECT_TRUE(journalunsynced(run, 5));
}

// The journal line of change 5 tells of the rename of change 4: a state that loses the rename
// but keeps the line is one the next run cannot tell from a made rename.
TEST(CrashState, JournalLineKeptAfterALostNameChange) {
    using Data = CrashState::Data;
    TracedRun run = replacement();
    std::vector<bool> unsynced = unsyncednames(run, 5);
    // The pair holds indexes from 0: the first lost name change, here the create at 0 rather than
    // the rename at 3, and the journal write at 4. A write that follows a lost change cannot have
    // index 0, so a second value of 0 means there is no such line.
    EXPECT_EQ(lostbeforejournalline(run, {5, unsynced, Data::kept}),
              (std::pair<std::size_t, std::size_t>{0, 4}));
    // The same names are lost, but the unsynced journal line goes with them.
    EXPECT_EQ(lostbeforejournalline(run, {5, unsynced, Data::synced}),
              (std::pair<std::size_t, std::size_t>{0, 0}));
    // Cut before the journal line is written.
    EXPECT_EQ(lostbeforejournalline(run, {4, unsyncednames(run, 4), Data::kept}),
              (std::pair<std::size_t, std::size_t>{0, 0}));
}
