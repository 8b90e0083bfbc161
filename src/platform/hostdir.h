#pragma once
// Reading host directories as they are now: every call looks at the disk, nothing is kept.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

struct HostEntry {
    std::string name;
    bool searchable = false; // a regular, non-hidden file with a valid 8.3 name
    bool longname = false;   // a regular file with another usable long name
};

// What tells whether a directory's entries may have changed without reading them: its identity,
// its size and its modification and change times (in nanoseconds).
struct DirStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0, changed = 0;
    bool operator==(const DirStamp &) const = default;
};

// The entries of a host directory, without "." and ".."; none when it cannot be read. `stamp`,
// when given, receives the directory's stamp as of just before the read.
std::optional<std::vector<HostEntry>> readhostdirectory(const std::string &hostdir,
                                                        DirStamp *stamp = nullptr);

// The stamp of the host directory `hostdir` (symbolic links followed); none when it is not one.
std::optional<DirStamp> hostdirstamp(const std::string &hostdir);
// The stamp in a stat of a directory.
DirStamp dirstampof(const struct stat &status);

// File times come from a coarse clock: a change within the same tick as the one before it may
// leave a stamp as it was. The current tick of that clock, in nanoseconds (0 when unknown).
std::int64_t filetimetick();
// True when times of a stamp taken after `tick` lie before it: every change after the stamp then
// gives a later time, so a stamp that is still the same tells that nothing has changed. (On a
// file system whose times are coarser than the clock's tick, FAT's two seconds say, a change
// within that time may still keep the time.)
bool settledbefore(std::int64_t modified, std::int64_t changed, std::int64_t tick);

// Whether an entry named `name` that is a regular file counts as searchable.
bool searchablename(const std::string &name);
// The entry of a host directory for the file `name`, which is a regular file when `regular`.
HostEntry hostentry(std::string name, bool regular);

// True when a regular file is at the host path (a symbolic link is not one).
bool isregularfile(const std::string &host);

// `name` in host directory `dir`; joining onto "." (the current directory) gives the bare name.
std::string hostjoin(const std::string &dir, const std::string &name);

// A host path cut into its directory and its last name, as hostjoin put them together.
struct HostName {
    std::string dir, name;
};
HostName splithostpath(const std::string &path);
