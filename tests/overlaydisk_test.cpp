// The Disk of a dry run: the run reads its own changes back, the host keeps what it had.
#include "platform/overlaydisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "support/scratch_dir.h"

namespace {

class OverlayDiskTest : public ::testing::Test {
  protected:
    OverlayDiskTest() : drive('C', scratch.root) {
        scratch.write("In/A.ZIP", "arrived");
        scratch.write("Garvelin.msgid", "00000001\n");
        scratch.mkdir("Files");
    }

    // The whole text of a file, read through the overlay; "(none)" when it cannot be opened.
    std::string read(const std::string &path) {
        BinaryReader reader;
        if (!reader.open(disk, path))
            return "(none)";
        std::string text;
        char buffer[256];
        while (std::size_t got = reader.read(buffer, sizeof buffer))
            text.append(buffer, got);
        return text;
    }

    ScratchDir scratch;
    DriveMapping drive;
    OverlayDisk disk;
};

// A run makes a directory, writes a list there under a temporary name, renames it into place
// and reads it back; it moves an arrived file and overwrites a small file in place. All of it
// shows through the overlay, none of it on the host.
TEST_F(OverlayDiskTest, ReadsSeeTheRunsChangesAndTheHostKeepsItsOwn) {
    ASSERT_TRUE(dosmkdir(disk, "C:\\Files\\Area"));
    FileWriter list;
    ASSERT_TRUE(list.opentemporary(disk, "C:\\Files\\Area\\", true));
    list.write("one line\n");
    std::string temporary = list.path();
    ASSERT_TRUE(list.close());
    ASSERT_TRUE(dosrenamenoreplace(disk, temporary, "C:\\Files\\Area\\LIST.LST"));
    ASSERT_TRUE(dosrename(disk, "C:\\In\\A.ZIP", "C:\\Files\\Area\\A.ZIP"));
    ASSERT_TRUE(overwritesamelength(disk, "C:\\Garvelin.msgid", "00000002\n"));

    EXPECT_TRUE(dosdirexists(disk, "C:\\Files\\Area"));
    EXPECT_EQ(dosfindfiles(disk, "C:\\Files\\Area\\*.*"),
              (std::vector<std::string>{"A.ZIP", "LIST.LST"}));
    EXPECT_EQ(read("C:\\Files\\Area\\LIST.LST"), "one line\r\n");
    EXPECT_EQ(read("c:\\files\\area\\a.zip"), "arrived");
    EXPECT_EQ(read("C:\\Garvelin.msgid"), "00000002\n");
    EXPECT_FALSE(dospresent(disk, "C:\\In\\A.ZIP"));
    EXPECT_EQ(read("C:\\In\\A.ZIP"), "(none)");
    EXPECT_EQ(dosfindfiles(disk, "C:\\In\\*.*"), std::vector<std::string>{});

    EXPECT_FALSE(scratch.exists("Files/Area"));
    EXPECT_EQ(scratch.read("In/A.ZIP"), "arrived");
    EXPECT_EQ(scratch.read("Garvelin.msgid"), "00000001\n");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path("Files")));
}

// The failures a run reacts to are those the host would give.
TEST_F(OverlayDiskTest, FailsAsTheHostWould) {
    // A name taken, in memory or on the host.
    ASSERT_TRUE(dosrename(disk, "C:\\In\\A.ZIP", "C:\\In\\B.ZIP"));
    scratch.write("In/A.ZIP", "again");
    EXPECT_EQ(dosrenamenoreplace(disk, "C:\\In\\A.ZIP", "C:\\In\\B.ZIP").failure().error, EEXIST);
    EXPECT_EQ(dosmkdir(disk, "C:\\Files").failure().error, EEXIST);
    // A directory that is not there, and one below it.
    EXPECT_EQ(dosmkdir(disk, "C:\\No\\Such").failure().error, ENOENT);
    FileWriter writer;
    EXPECT_EQ(writer.open(disk, "C:\\No\\X.LST", WriteMode::truncate, true).failure().error,
              ENOENT);
    // A file removed in memory is gone, a second removal fails.
    ASSERT_TRUE(dosremove(disk, "C:\\In\\B.ZIP"));
    EXPECT_EQ(dosremove(disk, "C:\\In\\B.ZIP").failure().error, ENOENT);
    // A directory the user cannot write.
    if (geteuid() != 0) {
        chmod(scratch.path("Files").c_str(), 0555);
        EXPECT_EQ(dosmkdir(disk, "C:\\Files\\Area").failure().error, EACCES);
        EXPECT_EQ(dosrename(disk, "C:\\In\\A.ZIP", "C:\\Files\\A.ZIP").failure().error, EACCES);
        chmod(scratch.path("Files").c_str(), 0755);
    }
}

// A copy keeps its source's date: the overlay sets it on the copy in memory, not on the host.
TEST_F(OverlayDiskTest, FileTimesOfCopiesStayInMemory) {
    std::optional<FileTime> arrived = dosfiletime(disk, "C:\\In\\A.ZIP");
    ASSERT_TRUE(arrived);
    FileTime old = *arrived;
    old.rawseconds = 845'000'000;
    old.rawnanoseconds = 0;
    ASSERT_TRUE(dossetfiletime(disk, "C:\\In\\A.ZIP", old));
    EXPECT_EQ(dosfiletime(disk, "C:\\In\\A.ZIP")->rawseconds, 845'000'000);
    EXPECT_EQ(dosfiletime("C:\\In\\A.ZIP")->rawseconds, arrived->rawseconds);
    EXPECT_EQ(read("C:\\In\\A.ZIP"), "arrived");
}

} // namespace
