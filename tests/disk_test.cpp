#include "announce/numbering.h"
#include "platform/disk.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scratch_dir.h"

namespace {

// A scratch directory mapped as drive C, with a message base of 1.msg and 2.msg.
class DiskTest : public ::testing::Test {
  protected:
    DiskTest() : drive('C', scratch.root) {
        scratch.write("M/1.msg", "one");
        scratch.write("M/2.msg", "two");
    }

    std::string host(const std::string &relative) const { return scratch.path(relative); }

    // Creates a file with plain POSIX calls, past the Disk.
    void createbehindback(const std::string &relative) const {
        int fd = ::open(host(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << relative;
        ::close(fd);
    }

    // Gives a directory a modification time no look of this test has seen, so that a change
    // made within one tick of the file-time clock still shows.
    void newdirectorytime(const std::string &relative) const {
        timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host(relative).c_str(), times, 0), 0);
    }

    std::vector<long> messages(Disk &disk) const {
        return dosnumberednames(disk, "C:\\M\\", ".msg");
    }

    ScratchDir scratch;
    DriveMapping drive;
};

TEST_F(DiskTest, PathsAsWrittenNeedNoListing) {
    scratch.write("In/A.TIC", "");
    Disk disk;
    EXPECT_EQ(disk.hostpath("C:\\In\\A.TIC"), host("In/A.TIC"));
    EXPECT_EQ(disk.hostpath("C:\\In\\"), host("In"));
    EXPECT_TRUE(dosexists(disk, "C:\\M\\1.msg"));
    EXPECT_EQ(disk.directoryreads(), 0u);
}

// Whether a file is there decides whether its tick is bad: a name missing as written is looked
// for in a listing read now, not in one the Disk kept.
TEST_F(DiskTest, PresenceInAnotherSpellingIsAskedOfTheDiskNow) {
    scratch.write("In/a.zip", "");
    Disk disk;
    ASSERT_NE(disk.entries(host("In")), nullptr);
    EXPECT_TRUE(dospresent(disk, "C:\\In\\A.ZIP"));
    EXPECT_FALSE(dospresent(disk, "C:\\In\\B.ZIP"));
    EXPECT_EQ(disk.directoryreads(), 3u);
}

TEST_F(DiskTest, OtherSpellingsComeFromOneListing) {
    scratch.write("In/Readme.TXT", "");
    scratch.write("In/readme.txt.bak", "");
    Disk disk;
    EXPECT_EQ(disk.hostpath("C:\\in\\README.txt"), host("In/Readme.TXT"));
    EXPECT_EQ(disk.directoryreads(), 2u); // the drive's directory for "in", then In
    // A missing name keeps its spelling; the listing of In serves again.
    EXPECT_EQ(disk.hostpath("C:\\In\\NEW.TIC"), host("In/NEW.TIC"));
    EXPECT_EQ(disk.directoryreads(), 2u);
    EXPECT_TRUE(dospresent(disk, "C:\\IN\\readme.txt"));
    EXPECT_FALSE(dospresent(disk, "C:\\IN\\readme.txt.bak")); // not an 8.3 name
    // Where a directory is found in another spelling, a name below it as written still wins.
    scratch.write("In/new.tic", "");
    EXPECT_EQ(disk.hostpath("C:\\in\\new.tic"), host("In/new.tic"));
}

// Of several spellings of one name, a look-up takes the first in byte order, also as the run's
// own changes remove them one by one (the last entry taking the place of a removed one).
TEST_F(DiskTest, SeveralSpellingsGiveTheFirstInByteOrder) {
    for (const char *name : {"a.tic", "B.TIC", "A.tic", "A.TIC", "C.TIC"})
        scratch.write(std::string("In/") + name, name);
    Disk disk;
    EXPECT_EQ(disk.hostpath("C:\\In\\a.Tic"), host("In/A.TIC"));
    for (const char *gone : {"A.TIC", "B.TIC", "A.tic"}) {
        ASSERT_TRUE(dosremove(disk, std::string("C:\\In\\") + gone)) << gone;
        EXPECT_EQ(disk.hostpath("C:\\In\\C.tic"), host("In/C.TIC")) << gone;
    }
    EXPECT_EQ(disk.hostpath("C:\\In\\a.Tic"), host("In/a.tic"));
    ASSERT_TRUE(dosrename(disk, "C:\\M\\1.msg", "C:\\In\\X.TIC"));
    EXPECT_EQ(disk.hostpath("C:\\In\\x.tic"), host("In/X.TIC"));
    ASSERT_TRUE(dosremove(disk, "C:\\In\\a.tic"));
    EXPECT_EQ(disk.hostpath("C:\\In\\A.TIC"), host("In/A.TIC"));
    EXPECT_FALSE(dospresent(disk, "C:\\In\\A.TIC"));
}

// Another process's changes: the directory's stamp differs, so the listing is read again.
TEST_F(DiskTest, ChangesBehindItsBackAreSeen) {
    Disk disk;
    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2}));
    EXPECT_EQ(disk.hostpath("C:\\M\\NOTES.TXT"), host("M/NOTES.TXT"));
    std::size_t reads = disk.directoryreads();

    createbehindback("M/7.MSG");
    createbehindback("M/Notes.txt");
    newdirectorytime("M");
    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2, 7}));
    EXPECT_EQ(disk.hostpath("C:\\M\\NOTES.TXT"), host("M/Notes.txt"));
    EXPECT_EQ(disk.directoryreads(), reads + 1);

    // A directory replaced by another of the same name is another directory.
    std::filesystem::rename(host("M"), host("Old"));
    scratch.write("M/3.msg", "three");
    EXPECT_EQ(messages(disk), (std::vector<long>{3}));
    EXPECT_EQ(doshighestnumber(disk, "C:\\M\\", ".msg"), 3);
}

// A look-up in a directory whose listing is watched asks its events, not the directory: another
// process's changes show at once, also within one tick of the file-time clock.
TEST_F(DiskTest, LookUpsInAWatchedDirectorySeeOtherChanges) {
    Disk disk;
    EXPECT_EQ(disk.hostpath("C:\\M\\NOTES.TXT"), host("M/NOTES.TXT"));
    createbehindback("M/Notes.txt");
    EXPECT_EQ(disk.hostpath("C:\\M\\NOTES.TXT"), host("M/Notes.txt"));
    EXPECT_TRUE(dosexists(disk, "C:\\M\\notes.TXT"));
    std::filesystem::remove(host("M/Notes.txt"));
    EXPECT_FALSE(dosexists(disk, "C:\\M\\notes.TXT"));
    EXPECT_EQ(disk.hostpath("C:\\M\\NOTES.TXT"), host("M/NOTES.TXT"));
}

// A large directory emptied through the Disk (as a burst empties the inbound) keeps a listing
// that finds what is left, in other spellings too, and nothing of what went.
TEST_F(DiskTest, ListingOfAnEmptiedDirectoryFindsWhatIsLeft) {
    for (int i = 0; i < 3000; ++i)
        createbehindback("M/F" + std::to_string(i) + ".TIC");
    Disk disk;
    EXPECT_EQ(disk.hostpath("C:\\M\\f0.tic"), host("M/F0.TIC"));
    for (int i = 0; i < 2990; ++i)
        ASSERT_TRUE(dosremove(disk, "C:\\M\\F" + std::to_string(i) + ".TIC")) << i;
    EXPECT_EQ(disk.hostpath("C:\\M\\f2995.tic"), host("M/F2995.TIC"));
    EXPECT_FALSE(dosexists(disk, "C:\\M\\f17.tic"));
    EXPECT_EQ(dosfindfiles(disk, "C:\\M\\*.TIC").size(), 10u);
}

// The run's own changes through the Disk are written into its listings.
TEST_F(DiskTest, OwnChangesNeedNoNewRead) {
    scratch.write("In/X.ZIP", "x");
    scratch.write("M/.tmp", "message");
    Disk disk;
    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2}));
    ASSERT_NE(dosfindfiles(disk, "C:\\In\\*.*"), std::vector<std::string>{});
    std::size_t reads = disk.directoryreads();

    ASSERT_TRUE(dosrenametofreename(disk, "C:\\M\\.tmp", "C:\\M\\3.msg"));
    ASSERT_TRUE(dosremove(disk, "C:\\M\\1.msg"));
    ASSERT_TRUE(dosrename(disk, "C:\\In\\X.ZIP", "C:\\M\\4.msg"));
    FileWriter writer;
    ASSERT_TRUE(writer.opentemporary(disk, "C:\\M\\", false));
    writer.write("five");
    ASSERT_TRUE(writer.publish(disk, "C:\\M\\5.msg"));
    ASSERT_TRUE(dosmkdir(disk, "C:\\M\\6.msg")); // a directory: not found by the search

    EXPECT_EQ(messages(disk), (std::vector<long>{2, 3, 4, 5}));
    EXPECT_EQ(doshighestnumber(disk, "C:\\M\\", ".msg"), 5);
    EXPECT_EQ(disk.directoryreads(), reads);
    EXPECT_FALSE(dospresent(disk, "C:\\In\\x.zip"));
    EXPECT_EQ(scratch.read("M/3.msg"), "message");
    EXPECT_EQ(scratch.read("M/5.msg"), "five");
}

// A rename onto a target just looked up keeps the listing of the target's directory on the
// look-up's check of it; a change made behind its back before the look-up is still seen.
TEST_F(DiskTest, RenameOntoLookedUpTargetKeepsItsListing) {
    scratch.write("In/X.ZIP", "x");
    Disk disk;
    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2}));
    std::size_t reads = disk.directoryreads();

    createbehindback("M/7.MSG");
    newdirectorytime("M");
    std::optional<Disk::Found> target = disk.find("C:\\M\\3.msg");
    ASSERT_TRUE(target && !target->status && target->indirectory());
    EXPECT_EQ(disk.directoryreads(), reads + 1);
    ASSERT_TRUE(disk.rename(host("In/X.ZIP"), *target));

    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2, 3, 7}));
    EXPECT_EQ(disk.directoryreads(), reads + 1);
    EXPECT_EQ(scratch.read("M/3.msg"), "x");
}

// A name the listing shows free but that is taken is refused, never replaced; the directory
// is read again before the next number is chosen.
TEST_F(DiskTest, RefusedNameRereadsBeforeTheNextChoice) {
    scratch.write("M/4.msg", "four");
    scratch.write("M/.tmp", "new");
    NumberedName name{"C:\\M\\", ".msg"};
    Disk disk;
    EXPECT_EQ(freenumber(disk, name, 1, PACKET_NUMBER_LIMIT), 3);
    std::size_t reads = disk.directoryreads();

    EXPECT_EQ(*renametofree(disk, "C:\\M\\.tmp", name, PACKET_NUMBER_LIMIT, 2), 3);
    EXPECT_EQ(disk.directoryreads(), reads + 1);
    EXPECT_EQ(scratch.read("M/2.msg"), "two");
    EXPECT_EQ(scratch.read("M/3.msg"), "new");
    EXPECT_EQ(freenumber(disk, name, 1, PACKET_NUMBER_LIMIT), 5);
}

// The search for what has arrived always reads the directory.
TEST_F(DiskTest, ArrivalScansReadAfresh) {
    Disk disk;
    EXPECT_EQ(dosfindfiles(disk, "C:\\M\\*.MSG"), (std::vector<std::string>{"1.msg", "2.msg"}));
    createbehindback("M/0.msg");
    EXPECT_EQ(dosfindfiles(disk, "C:\\M\\*.MSG"),
              (std::vector<std::string>{"0.msg", "1.msg", "2.msg"}));
    EXPECT_EQ(disk.directoryreads(), 2u);
}

// Where the host watches the directory, a scan keeps its listing across the Disk's own changes
// and sees every change by another process at once, whatever the clock.
TEST_F(DiskTest, WatchedScansKeepTheirListingAcrossOwnChangesOnly) {
    scratch.write("In/A.TIC", "");
    scratch.write("In/B.TIC", "");
    auto ticks = [](Disk &disk) { return dosfindfiles(disk, "C:\\In\\*.TIC"); };
    Disk disk;
    EXPECT_EQ(ticks(disk), (std::vector<std::string>{"A.TIC", "B.TIC"}));
    EXPECT_EQ(messages(disk), (std::vector<long>{1, 2}));
    std::size_t reads = disk.directoryreads();

    ASSERT_TRUE(dosrename(disk, "C:\\In\\A.TIC", "C:\\M\\A.TIC"));
    ASSERT_TRUE(dosremove(disk, "C:\\In\\B.TIC"));
    FileWriter writer;
    ASSERT_TRUE(writer.opentemporary(disk, "C:\\In\\", false));
    ASSERT_TRUE(writer.publish(disk, "C:\\In\\C.TIC"));
    EXPECT_EQ(ticks(disk), std::vector<std::string>{"C.TIC"});
    EXPECT_EQ(disk.directoryreads(), reads);

    createbehindback("In/D.TIC");
    EXPECT_EQ(ticks(disk), (std::vector<std::string>{"C.TIC", "D.TIC"}));
    EXPECT_EQ(disk.directoryreads(), reads + 1);
    ASSERT_TRUE(dosremove(disk, "C:\\In\\D.TIC"));
    std::filesystem::remove(host("In/C.TIC"));
    EXPECT_EQ(ticks(disk), std::vector<std::string>{});
    EXPECT_EQ(disk.directoryreads(), reads + 2);
}

// A directory whose stamp stays the same whatever happens in it, as a coarse file-time clock may
// leave it; `settled` gives it times before the read, else times within the read's clock tick.
class SameStampDisk : public Disk {
  public:
    explicit SameStampDisk(bool settled) : times(settled ? 1 : INT64_MAX) {}
    std::vector<std::string> names; // the entries of every directory it reads

    std::optional<std::vector<HostEntry>> readdirectory(const std::string &,
                                                        DirStamp *stamp) override {
        if (stamp)
            *stamp = this->stamp();
        std::vector<HostEntry> entries;
        for (const std::string &name : names)
            entries.push_back(hostentry(name, true));
        return entries;
    }
    std::optional<DirStamp> directorystamp(const std::string &) override { return stamp(); }
    // A directory's lstat shows the same stamp.
    std::optional<struct stat> linkstatus(const std::string &host) override {
        std::optional<struct stat> st = Disk::linkstatus(host);
        if (st && S_ISDIR(st->st_mode)) {
            st->st_dev = 1;
            st->st_ino = 1;
            st->st_size = 4096;
            st->st_mtim = st->st_ctim = timespec{times / 1'000'000'000, times % 1'000'000'000};
        }
        return st;
    }
    // Its entries are not the host's, so no watch tells of their changes: the clock decides.
    int watchdirectory(const std::string &) override { return -1; }

  protected:
    bool removefile(const std::string &host) override {
        std::erase(names, splithostpath(host).name);
        return true;
    }

  private:
    DirStamp stamp() const { return DirStamp{1, 1, 4096, times, times}; }
    std::int64_t times;
};

// A scan takes a kept listing only when it is what a read would give now: read from a directory
// that had not changed in the tick of its read, and not changed since by the Disk itself (whose
// change does not tell what else came in meanwhile).
TEST_F(DiskTest, ArrivalScansTakeAKeptListingOnlyWhenItIsCurrent) {
    scratch.write("In/A.TIC", "");
    const std::vector<std::string> both = {"A.TIC", "B.TIC"};
    {
        SameStampDisk disk(true);
        disk.names = {"A.TIC"};
        EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.TIC"), std::vector<std::string>{"A.TIC"});
        EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.TIC"), std::vector<std::string>{"A.TIC"});
        EXPECT_EQ(disk.directoryreads(), 1u);
        // B.TIC arrives while the run removes A.TIC, in one tick of the clock.
        disk.names.push_back("B.TIC");
        ASSERT_TRUE(disk.remove(host("In/A.TIC")));
        EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.TIC"), std::vector<std::string>{"B.TIC"});
    }
    {
        SameStampDisk disk(false);
        disk.names = {"A.TIC"};
        EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.TIC"), std::vector<std::string>{"A.TIC"});
        disk.names.push_back("B.TIC");
        EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.TIC"), both);
    }
}

} // namespace
