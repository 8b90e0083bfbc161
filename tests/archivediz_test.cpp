/*
 * Checks readfileiddiz, which takes the path of an archive and gives the bytes of its top-level
 * FILE_ID.DIZ, or nothing. The tests describe an archive as a list of members, have libarchive
 * write it into a scratch directory, in some cases change its bytes afterwards, and compare the
 * optional result with what was put in. Others hand over things that are no archive, put a decoy
 * program on the PATH, or measure peak resident memory through Linux's /proc. The PATH and the
 * memory figures belong to the whole process, so those tests must not share it with others running
 * at the same time.
 */
#include "platform/archivediz.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The four compressed tar kinds share the tar format and differ in the filter that writearchive
// adds.
enum class Kind { zip, sevenzip, tar, targz, tarbz2, tarxz, tarzst };

// The result serves both as a trace label and as the file suffix in "archive.<kind>". The switch
// has no default, so a compiler can warn when a new Kind is left out.
const char *kindname(Kind kind) {
    switch (kind) {
    case Kind::zip:
        return "zip";
    case Kind::sevenzip:
        return "7z";
    case Kind::tar:
        return "tar";
    case Kind::targz:
        return "tar.gz";
    case Kind::tarbz2:
        return "tar.bz2";
    case Kind::tarxz:
        return "tar.xz";
    case Kind::tarzst:
        return "tar.zst";
    }
    return "?";
}

const std::vector<Kind> ALL_KINDS = {Kind::zip,    Kind::sevenzip, Kind::tar,   Kind::targz,
                                     Kind::tarbz2, Kind::tarxz,    Kind::tarzst};

enum class Type { file, directory, symlink, hardlink };

// The tables fill this by position, as in {"BIG.DAT", "", 512 * MiB}, so a new field belongs at
// the end and needs a default.
struct Member {
    std::string name;
    std::string data;       // a file's bytes,
    std::int64_t zeros = 0; // followed by this many zero bytes
    Type type = Type::file;
    std::string target = ""; // what a link points to
};

// Like link below, leaves data empty and zeros at 0, so writearchive sends a header and no bytes
// for the entry.
Member directory(const std::string &name) {
    return {name, "", 0, Type::directory};
}
Member link(const std::string &name, Type type, const std::string &target) {
    return {name, "", 0, type, target};
}

// Writes an archive of the members with libarchive; `options` are its write options
// ("xz:compression-level=9", ...). The file is written as it goes, so a member of many zero
// bytes takes no memory.
void writearchive(const fs::path &path, Kind kind, const std::vector<Member> &members,
                  const char *options = nullptr) {
    // The ASSERT_* macros return from the function they stand in, so this one has to stay void. A
    // failure here ends the writing, not the calling test.
    archive *a = archive_write_new();
    switch (kind) {
    case Kind::zip:
        archive_write_set_format_zip(a);
        break;
    case Kind::sevenzip:
        archive_write_set_format_7zip(a);
        break;
    // Every tar kind lands here; the filters below then compress the finished tar stream as a
    // whole.
    default:
        archive_write_set_format_pax_restricted(a);
        break;
    }
    if (kind == Kind::targz)
        archive_write_add_filter_gzip(a);
    if (kind == Kind::tarbz2)
        archive_write_add_filter_bzip2(a);
    if (kind == Kind::tarxz)
        archive_write_add_filter_xz(a);
    if (kind == Kind::tarzst)
        archive_write_add_filter_zstd(a);
    // Options such as "zip:compression=store" are addressed to a format or filter by name, so that
    // module must have been added already, and they have to be set before the archive is opened.
    if (options) {
        ASSERT_EQ(archive_write_set_options(a, options), ARCHIVE_OK) << archive_error_string(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    // One block of zeros, written again and again, stands in for members of any size.
    const std::string chunk(1 << 20, '\0');
    for (const Member &member : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        // A fixed time keeps the entry headers the same from run to run.
        archive_entry_set_mtime(entry, 1766398272, 0);
        switch (member.type) {
        case Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The header goes out ahead of the data, so the full size has to be known here: the
            // bytes of data plus the zeros that the loop below adds.
            archive_entry_set_size(entry,
                                   static_cast<la_int64_t>(member.data.size()) + member.zeros);
            break;
        case Type::directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, member.target.c_str());
            break;
        // A hard link is a regular file entry with a link target and no bytes of its own, so a
        // reader that looks at the file type alone would take it for an ordinary file.
        case Type::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, member.target.c_str());
            archive_entry_set_size(entry, 0);
            break;
        }
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        archive_entry_free(entry);
        if (!member.data.empty()) {
            ASSERT_EQ(archive_write_data(a, member.data.data(), member.data.size()),
                      static_cast<la_ssize_t>(member.data.size()));
        }
        // Writes at most one chunk per turn: 2.5 MiB of zeros go out as 1 MiB, 1 MiB and 0.5 MiB.
        // With zeros at 0 the loop is not entered.
        for (std::int64_t left = member.zeros; left > 0;) {
            std::size_t size = left < static_cast<std::int64_t>(chunk.size())
                                   ? static_cast<std::size_t>(left)
                                   : chunk.size();
            ASSERT_EQ(archive_write_data(a, chunk.data(), size), static_cast<la_ssize_t>(size));
            left -= static_cast<std::int64_t>(size);
        }
    }
    // Closing writes what belongs at the end, such as the zip central directory, and flushes the
    // filters, so an error may show up no earlier than here.
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
}

// Bytes that compress poorly, so that cutting an archive cuts into them.
std::string noise(std::size_t size) {
    // A xorshift generator with a fixed start, so equal sizes give equal bytes in every run. The
    // start must not be 0, as shifts and xors of 0 stay 0. Each step gives the low byte of the
    // state.
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Results are compared byte for byte, so the CR LF line ends have to come back as they are.
const std::string DIZ = "GARVELIN 1.00 - FidoNet tick file processor\r\n"
                        "Files arrived files into their areas.\r\n";

// An empty description means that readfileiddiz must give nothing, which is not the same as an
// empty string.
struct Case {
    const char *what;
    std::vector<Member> members;
    std::optional<std::string> description;
};

// What every archive kind shows alike.
const std::vector<Case> &cases() {
    // The binary case passes its length of 5, since the leading NUL would otherwise end the string
    // at once. FILE_ID_DIZ_ROOM itself is still allowed: that many bytes come back whole, one more
    // gives nothing. An entry of the right name settles the matter even when it is no regular
    // file, so a symbolic link followed by a real DIZ still gives nothing.
    static const std::vector<Case> table = {
        {"the DIZ alone", {{"FILE_ID.DIZ", DIZ}}, DIZ},
        {"a DIZ in lower case after other files",
         {{"GARVELIN.EXE", "MZ\x90"}, {"README.TXT", "read me"}, {"file_id.diz", DIZ}},
         DIZ},
        {"a DIZ in mixed case after a directory",
         {directory("DOC"), {"DOC/MANUAL.TXT", "manual"}, {"File_Id.Diz", DIZ}},
         DIZ},
        {"a DIZ of binary bytes",
         {{"FILE_ID.DIZ", std::string("\0\x1a\xff\r\n", 5)}},
         std::string("\0\x1a\xff\r\n", 5)},
        {"a DIZ that fills its room",
         {{"FILE_ID.DIZ", std::string(FILE_ID_DIZ_ROOM, 'x')}},
         std::string(FILE_ID_DIZ_ROOM, 'x')},
        {"no DIZ", {{"GARVELIN.EXE", "MZ\x90"}, {"README.TXT", "read me"}}, std::nullopt},
        {"a DIZ one byte over its room",
         {{"FILE_ID.DIZ", std::string(FILE_ID_DIZ_ROOM + 1, 'x')}},
         std::nullopt},
        {"an empty DIZ", {{"FILE_ID.DIZ", ""}, {"README.TXT", "read me"}}, std::nullopt},
        {"a directory named FILE_ID.DIZ",
         {directory("FILE_ID.DIZ"), {"FILE_ID.DIZ/README.TXT", "read me"}},
         std::nullopt},
        {"a symbolic link named FILE_ID.DIZ",
         {{"README.TXT", DIZ}, link("FILE_ID.DIZ", Type::symlink, "README.TXT")},
         std::nullopt},
        {"a symbolic link named FILE_ID.DIZ before a DIZ",
         {link("FILE_ID.DIZ", Type::symlink, "/etc/passwd"), {"FILE_ID.DIZ", DIZ}},
         std::nullopt},
        {"a DIZ in a subdirectory", {directory("DOC"), {"DOC/FILE_ID.DIZ", DIZ}}, std::nullopt},
        {"a DIZ under another name",
         {{"FILE_ID.DIZ.TXT", DIZ}, {"XFILE_ID.DIZ", DIZ}, {"FILE_ID", DIZ}},
         std::nullopt},
    };
    return table;
}

TEST(ArchiveDiz, EveryKindOfArchiveGivesItsTopLevelRegularDiz) {
    ScratchDir dir;
    for (Kind kind : ALL_KINDS)
        for (const Case &c : cases()) {
            SCOPED_TRACE(std::string(kindname(kind)) + ": " + c.what);
            // The cases of one kind reuse the same file, each overwriting the archive of the case
            // before.
            fs::path path = dir.path(std::string("archive.") + kindname(kind));
            writearchive(path, kind, c.members);
            EXPECT_EQ(readfileiddiz(path.string()), c.description);
        }
}

// What only a tar archive can hold.
TEST(ArchiveDiz, TarSpellingsAndHardLinks) {
    // A leading "./" still counts as the top level, while "/" and "../" do not. The hard link's
    // target holds the DIZ text, yet the link must not be followed to it.
    const std::vector<Case> tarcases = {
        {"a DIZ after ./", {{"./file_id.diz", DIZ}}, DIZ},
        {"a hard link named FILE_ID.DIZ",
         {{"README.TXT", DIZ}, link("FILE_ID.DIZ", Type::hardlink, "README.TXT")},
         std::nullopt},
        {"a DIZ with an absolute name", {{"/FILE_ID.DIZ", DIZ}}, std::nullopt},
        {"a DIZ after ../", {{"../FILE_ID.DIZ", DIZ}}, std::nullopt},
    };
    ScratchDir dir;
    for (const Case &c : tarcases) {
        SCOPED_TRACE(c.what);
        writearchive(dir.path("archive.tar.gz"), Kind::targz, c.members);
        EXPECT_EQ(readfileiddiz(dir.path("archive.tar.gz").string()), c.description);
    }
}

// The fuzz seeds, laid out by hand where libarchive writes no such format (lha, cab, rar).
TEST(ArchiveDiz, SeedsOfEveryFormatGiveTheirDiz) {
    const fs::path seeds = fs::path(GARVELIN_SOURCE_DIR) / "fuzz/corpus/archivediz";
    for (const char *name :
         {"stored.zip", "deflated.zip", "plain.tar", "dotslash.tar.gz", "archive.tar.bz2",
          "archive.tar.xz", "stored.lzh", "stored.cab", "stored.rar", "copy.7z"}) {
        SCOPED_TRACE(name);
        // The seeds hold this single line, not the two lines of DIZ.
        EXPECT_EQ(readfileiddiz((seeds / name).string()),
                  "GARVELIN 1.00 - FidoNet tick file processor\r\n");
    }
}

// Half of an archive is kept. As the noise hardly compresses, the cut falls inside the DIZ of a
// tar; zip and 7z also lose the directory they keep at their end. The part that could still be
// read must not be returned as if it were the whole.
TEST(ArchiveDiz, CutArchivesGiveNone) {
    ScratchDir dir;
    const std::string diz = noise(6000);
    for (Kind kind : ALL_KINDS) {
        SCOPED_TRACE(kindname(kind));
        fs::path path = dir.path(std::string("archive.") + kindname(kind));
        writearchive(path, kind, {{"FILE_ID.DIZ", diz}});
        // The uncut archive has to work first, or the empty result below would prove nothing. This
        // also shows that 6000 bytes fit in the DIZ's room.
        ASSERT_EQ(readfileiddiz(path.string()), diz);
        std::string bytes = dir.read(path.filename().string());
        dir.write(path.filename().string(), bytes.substr(0, bytes.size() / 2));
        EXPECT_EQ(readfileiddiz(path.string()), std::nullopt);
    }
}

// Finds `name` after a zip header signature: the offset of the signature, or npos.
std::size_t zipheader(const std::string &bytes, const std::string &signature, std::size_t nameat,
                      const std::string &name) {
    // The signature's bytes may also turn up inside compressed data, so a hit counts only if the
    // name stands nameat bytes further on; otherwise the search resumes one byte later.
    for (std::size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 1))
        if (bytes.compare(at + nameat, name.size(), name) == 0)
            return at;
    return std::string::npos;
}

// Overwrites four bytes in place, lowest first, as zip stores its numbers: 1000, or 0x3E8, becomes
// E8 03 00 00. The bytes must exist already, since the string is not grown.
void putle32(std::string &bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(ArchiveDiz, DamagedOrEncryptedDizGivesNone) {
    ScratchDir dir;
    fs::path path = dir.path("archive.zip");

    // A stored DIZ with one byte changed: its CRC no longer holds.
    writearchive(path, Kind::zip, {{"FILE_ID.DIZ", DIZ}}, "zip:compression=store");
    // Stored without compression, the text stands in the file as it is and can be found there.
    // Swapping its first letter keeps every length right, so the checksum is what gives the change
    // away.
    std::string bytes = dir.read("archive.zip");
    std::size_t at = bytes.find(DIZ);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    dir.write("archive.zip", bytes);
    EXPECT_EQ(readfileiddiz(path.string()), std::nullopt);

    // An encrypted DIZ.
    archive *a = archive_write_new();
    // Written out here because writearchive takes no passphrase. Encryption and passphrase are
    // both set before the header, which has to mark the entry as encrypted.
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_set_options(a, "zip:encryption=traditional"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_set_passphrase(a, "secret"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, "FILE_ID.DIZ");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(DIZ.size()));
    ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
    archive_entry_free(entry);
    archive_write_data(a, DIZ.data(), DIZ.size());
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
    EXPECT_EQ(dir.read("archive.zip").find(DIZ), std::string::npos);
    EXPECT_EQ(readfileiddiz(path.string()), std::nullopt);
}

TEST(ArchiveDiz, WhatIsNoArchiveGivesNone) {
    ScratchDir dir;
    writearchive(dir.path("good.zip"), Kind::zip, {{"FILE_ID.DIZ", DIZ}});
    // Shows that the target of link.zip is readable, so that nothing coming from the link is due
    // to the link itself.
    ASSERT_EQ(readfileiddiz(dir.path("good.zip").string()), DIZ);

    dir.write("text.txt", DIZ);
    dir.write("empty.zip", "");
    // A zip's first four bytes and no more: the signature matches, but no header follows.
    dir.write("magic.zip", "PK\x03\x04");
    dir.mkdir("directory.zip");
    fs::create_symlink(dir.path("good.zip"), dir.path("link.zip"));
    // A plain blocking open of a FIFO waits for a writer, and there is none, so a reader that did
    // not look at the file type first would hang here.
    ASSERT_EQ(mkfifo(dir.path("fifo.zip").c_str(), 0600), 0);
    // missing.zip is never created; it stands for a path that does not exist.
    for (const char *name : {"text.txt", "empty.zip", "magic.zip", "directory.zip", "link.zip",
                             "fifo.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readfileiddiz(dir.path(name).string()), std::nullopt);
    }
}

// libarchive would hand some compressions (lzop here) to a program of that name on the PATH.
TEST(ArchiveDiz, NoProgramIsRun) {
    ScratchDir dir;
    // The decoy lzop prints this good archive and leaves a file named "ran". If it were started,
    // both expectations at the end would fail.
    writearchive(dir.path("plain.tar"), Kind::tar, {{"FILE_ID.DIZ", DIZ}});
    dir.write("bin/lzop", "#!/bin/sh\ntouch '" + dir.path("ran").string() + "'\ncat '" +
                              dir.path("plain.tar").string() + "'\n");
    fs::permissions(dir.path("bin/lzop"), fs::perms::owner_all);
    // The lzop signature contains a NUL, hence the explicit length of 9. Noise follows it, so
    // there is nothing valid to unpack.
    dir.write("archive.tar.lzo", std::string("\x89LZO\0\r\n\x1a\n", 9) + noise(100));
    const char *path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv gave.
    const std::string saved = path ? path : "";
    setenv("PATH", dir.path("bin").c_str(), 1);
    // The result is held back until PATH is restored, so the expectations run with the normal
    // environment.
    std::optional<std::string> description = readfileiddiz(dir.path("archive.tar.lzo").string());
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(description, std::nullopt);
    EXPECT_FALSE(dir.exists("ran"));
}

TEST(ArchiveDiz, OnlySoManyEntriesAreExamined) {
    ScratchDir dir;
    std::vector<Member> members;
    // F1 up to the limit less one, then the DIZ as the last entry examined. With a limit of 5 that
    // would be F1 to F4 and the DIZ in fifth place; F0 put in front below makes it the sixth,
    // which is no longer looked at.
    for (int i = 1; i < ARCHIVE_ENTRIES_EXAMINED; ++i)
        members.push_back({"F" + std::to_string(i), ""});
    members.push_back({"FILE_ID.DIZ", DIZ});
    writearchive(dir.path("last.tar"), Kind::tar, members);
    EXPECT_EQ(readfileiddiz(dir.path("last.tar").string()), DIZ);

    members.insert(members.begin(), Member{"F0", ""});
    writearchive(dir.path("beyond.tar"), Kind::tar, members);
    EXPECT_EQ(readfileiddiz(dir.path("beyond.tar").string()), std::nullopt);
}

// A field of /proc/self/status, in KiB.
long statuskib(const std::string &field) {
    // A line reads like "VmRSS:     1234 kB". Comparing with the colon included keeps a longer
    // field name from matching, and stol skips the blanks and stops before the unit. Gives -1 if
    // the field is not there.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

#ifdef GARVELIN_SANITIZED
// A constant rather than an #ifdef inside peakgrowthkib, so that its code is compiled in either
// build.
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The growth of the process's resident memory at its peak while `read` runs, in KiB, or
// nothing where the peak cannot be reset or says little (the sanitizers' allocator keeps freed
// memory in quarantine).
template <typename F> std::optional<long> peakgrowthkib(F read) {
    malloc_trim(0); // freed memory goes back, so reusing it counts as growth
    std::ofstream reset("/proc/self/clear_refs");
    // Writing 5 to clear_refs sets the peak, VmHWM, back to the present resident size. The flush
    // makes that happen now and lets the stream's state tell whether it worked.
    reset << "5" << std::flush;
    long before = statuskib("VmRSS");
    // Runs even where nothing can be measured, as the callers still check the result it stores.
    read();
    if (!reset || SANITIZED)
        return std::nullopt;
    // Peak during the call less the size before it: from 10000 KiB with a peak of 14000 KiB gives
    // 4000.
    return statuskib("VmHWM") - before;
}

// 64 bits wide like Member::zeros, so that the products below are computed in 64 bits.
constexpr std::int64_t MiB = 1 << 20;

// Archives that expand to far more than they hold: the DIZ is found where the data before it is
// skipped without decompressing it, or at most ARCHIVE_EXPANSION_ROOM bytes are decompressed on
// the way; a DIZ that expands past its room is not read further. Memory stays small throughout.
TEST(ArchiveDiz, DecompressionBombsTakeLittleMemory) {
    struct Bomb {
        const char *what;
        Kind kind;
        const char *options;
        std::vector<Member> members;
        std::optional<std::string> description;
    };
    // The name of the filler member, not its content.
    const std::string zeros = "BIG.DAT";
    // A zip compresses each member on its own, so 512 MiB in front can be stepped over. In a
    // compressed tar or a solid 7z the DIZ lies behind the filler in one stream: 8 MiB are still
    // decompressed, 64 MiB and more are given up. Level 9 is there for its large window, which a
    // decompressor normally has to hold in memory.
    const std::vector<Bomb> bombs = {
        {"zip: 512 MiB before the DIZ",
         Kind::zip,
         "zip:compression-level=1",
         {{zeros, "", 512 * MiB}, {"FILE_ID.DIZ", DIZ}},
         DIZ},
        {"zip: a DIZ of 512 MiB",
         Kind::zip,
         "zip:compression-level=1",
         {{"FILE_ID.DIZ", DIZ, 512 * MiB}},
         std::nullopt},
        {"tar.gz: 8 MiB before the DIZ",
         Kind::targz,
         nullptr,
         {{zeros, "", 8 * MiB}, {"FILE_ID.DIZ", DIZ}},
         DIZ},
        {"tar.gz: 256 MiB before the DIZ",
         Kind::targz,
         "gzip:compression-level=1",
         {{zeros, "", 256 * MiB}, {"FILE_ID.DIZ", DIZ}},
         std::nullopt},
        {"tar.xz with a 64 MiB window: 64 MiB before the DIZ",
         Kind::tarxz,
         "xz:compression-level=9",
         {{zeros, "", 64 * MiB}, {"FILE_ID.DIZ", DIZ}},
         std::nullopt},
        {"solid 7z with a 64 MiB window: 64 MiB before the DIZ",
         Kind::sevenzip,
         "7zip:compression=lzma2,7zip:compression-level=9",
         {{zeros, "", 64 * MiB}, {"FILE_ID.DIZ", DIZ}},
         std::nullopt},
    };
    ScratchDir dir;
    for (const Bomb &bomb : bombs) {
        SCOPED_TRACE(bomb.what);
        // The name has no suffix, so the kind must be told from the content.
        fs::path path = dir.path("bomb");
        writearchive(path, bomb.kind, bomb.members, bomb.options);
        // Makes sure the archive really is small for what it expands to; the least of them holds 8
        // MiB.
        ASSERT_LT(fs::file_size(path), 4u * MiB);
        std::optional<std::string> description;
        std::optional<long> growth = peakgrowthkib([&] { description = readfileiddiz(path); });
        EXPECT_EQ(description, bomb.description);
        if (growth) {
            std::cout << "[ MEMORY   ] " << bomb.what << ": peak " << *growth << " KiB\n";
            // 24 MiB, well below the 64 MiB windows and the larger fillers, so holding either in
            // memory would fail here.
            EXPECT_LT(*growth, 24 * 1024);
        }
    }
}

// A DIZ whose header understates its size is not read past its room.
TEST(ArchiveDiz, DizLongerThanItsHeaderSays) {
    ScratchDir dir;
    fs::path path = dir.path("archive.zip");
    writearchive(path, Kind::zip, {{"FILE_ID.DIZ", DIZ, 256 * MiB}}, "zip:compression-level=1");
    std::string bytes = dir.read("archive.zip");
    // In a zip the name follows 30 fixed bytes in the local header and 46 in the central
    // directory.
    std::size_t local = zipheader(bytes, "PK\x03\x04", 30, "FILE_ID.DIZ");
    std::size_t central = zipheader(bytes, "PK\x01\x02", 46, "FILE_ID.DIZ");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size stands at offset 22 of the local header and 24 of the central one.
    // Both are set, as a reader may go by either. 1000 is within the DIZ's room, so the claim
    // looks acceptable and the limit has to hold while the data, over 256 MiB, is being unpacked.
    putle32(bytes, local + 22, 1000);
    putle32(bytes, central + 24, 1000);
    dir.write("archive.zip", bytes);
    std::optional<std::string> description;
    std::optional<long> growth = peakgrowthkib([&] { description = readfileiddiz(path); });
    EXPECT_EQ(description, std::nullopt);
    if (growth) {
        EXPECT_LT(*growth, 24 * 1024);
    }
}

} // namespace
