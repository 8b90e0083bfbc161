#pragma once
// File system operations on DOS-style paths (see dospath.h). Every function translates its path
// at the moment of the call; a path on an unmapped drive fails like a missing file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

// Each function that looks up names has two forms: one that keeps what it reads in the run's
// Disk (see disk.h), and one that looks at the disk alone, for callers outside a run.

// The DOS first/next search. The pattern is a directory plus a name with "*" and "?". Yields the
// entries of that directory that are regular files (never symbolic links, directories, ...),
// are not hidden (no leading "."), have a valid 8.3 name, and match the name pattern DOS-style
// ignoring case; in ascending order of the upper-cased name, then of the bytes. The directory is
// seen as it is now, as it is where new files arrive (Disk::scanentries).
// With `longnames` it also yields files with other usable long names (see usablelongname) that
// the pattern matches as a whole, "*" and "?" as in a shell, ignoring case. With `most`, only
// the first `most` of them (a scan that takes that many looks at no others).
std::vector<std::string> dosfindfiles(Disk &disk, const std::string &pattern,
                                      bool longnames = false,
                                      std::size_t most = static_cast<std::size_t>(-1));

// True when the directory search would yield this file: a regular, non-hidden, 8.3 file, or with
// `longnames` one with another usable long name.
bool dospresent(Disk &disk, const std::string &path, bool longnames = false);
// The numbers n >= 1 for which the directory search finds the file `before` + n + `after`, with n
// in decimal with at least `width` digits (leading zeros only to fill the width, as "%0*ld"
// writes it), in ascending order: one pass over the directory in place of a lookup per number.
std::vector<long> dosnumberednames(Disk &disk, const std::string &before, const std::string &after,
                                   std::size_t width = 0);
// The highest of those numbers; 0 when there is none.
long doshighestnumber(Disk &disk, const std::string &before, const std::string &after,
                      std::size_t width = 0);

// True when any entry (file, directory, link, ...) exists at the host path.
bool dosexists(Disk &disk, const std::string &path);
bool dosdirexists(Disk &disk, const std::string &path);
Result<void> dosmkdir(Disk &disk, const std::string &path);
Result<void> dosremove(Disk &disk, const std::string &path);
// True when both paths name the same existing host file.
bool dossamefile(Disk &disk, const std::string &a, const std::string &b);

// rename(2): replaces an existing target atomically; the failure is crossdevice when source and
// target lie on different host file systems (nothing changed then).
Result<void> dosrename(Disk &disk, const std::string &source, const std::string &target);
// Renames only when the target does not exist; false (and nothing changed) when it does.
Result<void> dosrenamenoreplace(Disk &disk, const std::string &source, const std::string &target);
// The same for a target whose name a search of its directory (dosnumberednames) has just found
// free in every spelling: only the directory is looked up, the name is taken as written.
Result<void> dosrenametofreename(Disk &disk, const std::string &source, const std::string &target);

// The same, each with a Disk of its own for the one call.
inline std::vector<std::string> dosfindfiles(const std::string &pattern) {
    Disk disk;
    return dosfindfiles(disk, pattern);
}
inline bool dospresent(const std::string &path) {
    Disk disk;
    return dospresent(disk, path);
}
inline std::vector<long> dosnumberednames(const std::string &before, const std::string &after,
                                          std::size_t width = 0) {
    Disk disk;
    return dosnumberednames(disk, before, after, width);
}
inline bool dosexists(const std::string &path) {
    Disk disk;
    return dosexists(disk, path);
}
inline bool dosdirexists(const std::string &path) {
    Disk disk;
    return dosdirexists(disk, path);
}
inline Result<void> dosmkdir(const std::string &path) {
    Disk disk;
    return dosmkdir(disk, path);
}
inline Result<void> dosremove(const std::string &path) {
    Disk disk;
    return dosremove(disk, path);
}
inline bool dossamefile(const std::string &a, const std::string &b) {
    Disk disk;
    return dossamefile(disk, a, b);
}
inline Result<void> dosrename(const std::string &source, const std::string &target) {
    Disk disk;
    return dosrename(disk, source, target);
}
inline Result<void> dosrenamenoreplace(const std::string &source, const std::string &target) {
    Disk disk;
    return dosrenamenoreplace(disk, source, target);
}
inline Result<void> dosrenametofreename(const std::string &source, const std::string &target) {
    Disk disk;
    return dosrenametofreename(disk, source, target);
}

// Length in bytes, or -1.
std::int64_t doslength(Disk &disk, const std::string &path);
inline std::int64_t doslength(const std::string &path) {
    Disk disk;
    return doslength(disk, path);
}

// A file's modification time, in local time, with the raw stamp to give it to another file.
struct FileTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t rawseconds = 0, rawnanoseconds = 0;
};
std::optional<FileTime> dosfiletime(Disk &disk, const std::string &path);
inline std::optional<FileTime> dosfiletime(const std::string &path) {
    Disk disk;
    return dosfiletime(disk, path);
}
// The FileTime of a host time stamp; none when it cannot be shown in local time.
std::optional<FileTime> filetimeof(std::int64_t seconds, std::int64_t nanoseconds);
bool dossetfiletime(Disk &disk, const std::string &path, const FileTime &time);
inline bool dossetfiletime(const std::string &path, const FileTime &time) {
    Disk disk;
    return dossetfiletime(disk, path, time);
}

// What tells whether a file's contents may have changed without reading them: its identity, its
// size and its modification and change times (in nanoseconds).
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0, changed = 0;
    bool operator==(const FileStamp &) const = default;
};
// The stamp of the regular file at `path` (symbolic links followed); none when there is none.
std::optional<FileStamp> dosfilestamp(Disk &disk, const std::string &path);
inline std::optional<FileStamp> dosfilestamp(const std::string &path) {
    Disk disk;
    return dosfilestamp(disk, path);
}
// The stamp of the regular file open as descriptor `fd`; none when it cannot be had.
std::optional<FileStamp> openfilestamp(int fd);
// The stamp in a stat of a regular file; none for any other kind of file.
std::optional<FileStamp> regularstamp(const struct stat &st);

// Free bytes on the file system of the current directory, in 64 bits; none when unknown.
std::optional<std::uint64_t> dosfreespace();

// The directory part of a DOS path, up to and including its last separator; "X:" for a path
// that is a drive and a name without a separator; "" when there is neither.
std::string dosdirectory(const std::string &path);

// Whether this user may make and remove files in the directory of a DOS path, or, when it is
// missing, in the nearest directory above it that exists (where a run would create it); false
// when its drive is not mapped.
bool doswritabledirectory(const std::string &path);
// Whether a file may be read by every user of the host (its "other" read permission).
bool dosreadablebyeveryone(const std::string &path);
