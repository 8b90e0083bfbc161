// A dry run beside a real run on a copy of the same point system: both print the same, and the
// dry run leaves its tree exactly as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "journal/records.h"
#include "support/crlf.h"
#include "support/pointsystem.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *FROZEN = "2026-12-22 10:11:12";

std::string readfile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writefile(const fs::path &path, const std::string &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below `root`, hidden ones too, by relative name: its type and mode, size,
// modification time and bytes (or a link's target).
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
        struct stat st;
        lstat(entry.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            what += "\n" + readfile(entry.path());
        else if (S_ISLNK(st.st_mode))
            what += " -> " + fs::read_symlink(entry.path()).string();
        entries[fs::relative(entry.path(), root).string()] = what;
    }
    return entries;
}

// The names whose entries differ between two snapshots, or that only one of them has.
std::vector<std::string> differences(const std::map<std::string, std::string> &a,
                                     const std::map<std::string, std::string> &b) {
    std::vector<std::string> names;
    for (const auto &[name, what] : a)
        if (auto other = b.find(name); other == b.end() || other->second != what)
            names.push_back(name);
    for (const auto &[name, what] : b)
        if (!a.count(name))
            names.push_back(name);
    return names;
}

// Runs garvelin in `root` (drive C), with drive D in its directory "D".
ProgramResult runin(const fs::path &root, const std::vector<std::string> &arguments = {}) {
    setenv("GARVELIN_DRIVE_D", (root / "D").c_str(), 1);
    ProgramResult result = rungarvelin(root.string(), FROZEN, arguments);
    unsetenv("GARVELIN_DRIVE_D");
    return result;
}

// The example point system with an area on drive D (so its files are copied across drives),
// after one real run: lists, messages or a packet, the MSGID serial and the filed files are
// there when the next ticks come. Those are a file that replaces one filed before and updates
// its list entry, a file for drive D, a dupe, a bad tick, a FILE_ID listing, a tick of an
// unlisted area and a hidden file left by a killed run.
void pointsystem(const fs::path &root, const std::string &settings) {
    fs::copy(fs::path(GARVELIN_SOURCE_DIR) / "examples/point", root, fs::copy_options::recursive);
    std::ofstream(root / "Garvelin.cfg", std::ios::app) << crlf(settings);
    std::ofstream(root / "Garvelin/FileEcho.cfg", std::ios::app)
        << crlf("LINUX \"Linux files\" D:\\Linux\\ D:\\LINUX.LST\n");
    fs::create_directories(root / "D");
    ASSERT_EQ(runin(root).exitcode, 0);

    const fs::path in = root / "Mail/Inbound";
    writefile(in / "ND000007.TIC", crlf("Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                        "Desc Nodelist difference, sent again corrected\n"));
    writefile(in / "NODEDIFF.A12", "corrected difference\n");
    writefile(in / "LX000008.TIC",
              crlf("Area LINUX\nFile KERNEL.TGZ\nOrigin 2:280/4\nDesc A kernel\n"));
    writefile(in / "KERNEL.TGZ", std::string(200000, 'k'));
    writefile(in / "DP000009.TIC", crlf("Area LINUX\nFile TOOLS.ZIP\nOrigin 2:280/4\n"));
    writefile(in / "DP000010.TIC", crlf("Area LINUX\nFile TOOLS.ZIP\nOrigin 2:280/5\n"));
    writefile(in / "TOOLS.ZIP", "tools");
    writefile(in / "BD000011.TIC", crlf("Area FIDONEWS\nFile FNEWS402.ZIP\nOrigin 2:2/2\n"));
    writefile(in / "FILE_ID.LST", crlf("HELLO.TXT    A greeting\n"));
    writefile(in / "HELLO.TXT", "hello");
    writefile(in / "GM000012.TIC", crlf("Area GAMES\nFile QUAKE.ZIP\nOrigin 2:280/3\n"));
    writefile(in / "QUAKE.ZIP", "quake");
    writefile(in / ".gv99999-1", "half a copy");
    writefile(root / "Garvelin.lck", ""); // as the killed run left it: no mark of a clean end
}

} // namespace

class DryRun : public testing::TestWithParam<const char *> {};

TEST_P(DryRun, PrintsWhatTheRunPrintsAndChangesNothing) {
    if (!commandavailable("faketime"))
        GTEST_SKIP() << "faketime is not installed";
    TempDir scratch;
    const fs::path dry = scratch.host("dry"), real = scratch.host("real");
    pointsystem(dry, GetParam());
    fs::copy(dry, real, fs::copy_options::recursive);
    // The copy takes the files' dates too: lists and announcements show them.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(dry))
        fs::last_write_time(real / fs::relative(entry.path(), dry),
                            fs::last_write_time(entry.path()));
    const std::map<std::string, std::string> before = snapshot(dry);

    ProgramResult dryrun = runin(dry, {"--dry-run"});
    ProgramResult run = runin(real);

    EXPECT_EQ(dryrun.exitcode, run.exitcode);
    EXPECT_EQ(dryrun.output, run.output);
    EXPECT_EQ(differences(before, snapshot(dry)), std::vector<std::string>{});
    // What the two runs did: the real run did all of it.
    for (const char *text :
         {"Removed unfinished file C:\\Mail\\Inbound\\.gv99999-1.",
          "KERNEL.TGZ moving to D:\\Linux\\KERNEL.TGZ", "Directory D:\\Linux created.",
          "Overwriting", "Oops, filedescription exists! Updating old description.",
          "DP000010.TIC moving to C:\\Files\\Dupes\\DP000010.TIC",
          "BD000011.TIC moving to C:\\Files\\BadTick\\BD000011.TIC",
          "Converting FILE_ID's to GRVL????.TIC files",
          "QUAKE.ZIP moving to C:\\Files\\Pending\\QUAKE.ZIP",
          "Announcing Weekly nodelist differences"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(readfile(real / "D/Linux/KERNEL.TGZ"), std::string(200000, 'k'));
    EXPECT_EQ(readfile(real / "Files/Nodediff/NODEDIFF.A12"), "corrected difference\n");
    EXPECT_FALSE(fs::exists(real / "Mail/Inbound/KERNEL.TGZ"));
}

INSTANTIATE_TEST_SUITE_P(StoredMessagesAndPacket, DryRun, testing::Values("PKT N\n", "PKT Y\n"));

// A tree that a killed run left: its journal holds a record whose file was filed but not yet
// listed, followed by a line cut short. A new tick's area directory cannot be made (a plain
// file stands in its way). The dry run finishes the record, sets the journal aside and fails
// the move in memory as the real run does on the disk.
TEST(DryRunOf, AnInterruptedRunAndAMoveThatFails) {
    if (!commandavailable("faketime"))
        GTEST_SKIP() << "faketime is not installed";
    JournalRecord record;
    record.id = 1;
    record.announce = true;
    record.tickfilename = "FN000001.TIC";
    record.filename = "FNEWS401.ZIP";
    record.areaname = "FIDONEWS";
    record.tickorigin = "C:\\In\\FN000001.TIC";
    record.tickdestination = "C:\\Tick\\FN000001.TIC";
    record.fileorigin = "C:\\In\\FNEWS401.ZIP";
    record.filedestination = "C:\\Files\\News\\FNEWS401.ZIP";
    record.area = {"C:\\Files\\News\\", "The FidoNews", "C:\\Files\\ALLFILES.LST"};
    record.hasvalues = true;
    record.values.size = 5;
    record.values.date = "Oct- 5-1996";
    record.values.origin = "2:2/2";
    record.values.description = "FidoNews 40-01";
    const std::string journal = tickline(record) + valuesline(record) + "cut sh";
    auto interrupted = [&](const PointSystem &point) {
        point.tick("In/FN000001.TIC", "Area FIDONEWS\nFile FNEWS401.ZIP\nOrigin 2:2/2\n");
        point.file("Files/News/FNEWS401.ZIP", "news!");
        point.dir.write("Garvelin.jnl", journal);
        point.tick("In/ND000002.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n");
        point.file("In/NODEDIFF.A12", "0123456789");
        point.dir.write("Files/Nodediff", "in the way");
    };
    PointSystem dry("FILEAREADESC C:\\Areas.cfg\n"), real("FILEAREADESC C:\\Areas.cfg\n");
    for (const PointSystem *point : {&dry, &real}) {
        point->dir.write(
            "Areas.cfg",
            crlf("NODEDIFF \"Nodelist\" C:\\Files\\Nodediff C:\\Files\\ALLFILES.LST\n"
                 "FIDONEWS \"The FidoNews\" C:\\Files\\News\\ C:\\Files\\ALLFILES.LST\n"));
        interrupted(*point);
    }
    const std::map<std::string, std::string> before = snapshot(dry.dir.path());

    ProgramResult dryrun = rungarvelin(dry.dir.path(), FROZEN, {"--dry-run"});
    ProgramResult run = real.run();

    EXPECT_EQ(dryrun.exitcode, run.exitcode);
    EXPECT_EQ(dryrun.output, run.output);
    EXPECT_EQ(differences(before, snapshot(dry.dir.path())), std::vector<std::string>{});
    for (const char *text : {"Journal Garvelin.jnl set aside as Garvelin.jnl.1.",
                             "Finishing the records of an interrupted run (1).",
                             "Unable to create directory C:\\Files\\Nodediff.",
                             "Tick file ND000002.TIC is left for the next run."})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(real.dir.read("Garvelin.jnl.1"), journal);
    EXPECT_NE(real.dir.read("Files/ALLFILES.LST").find("FNEWS401.ZIP"), std::string::npos);
}
