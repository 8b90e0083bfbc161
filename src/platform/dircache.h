#pragma once
// Cached directory listings (internal to the platform layer). A listing is read once and reused
// while the directory keeps its identity and modification time, so changes made by other
// programs are noticed. Changes made through this layer update the cached listing in place
// (beforechange / afterchange around the system call) instead of dropping it, so a run that
// creates files while it searches a large directory for free names never reads it again.
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

// File and directory times come from a coarse clock: a change made by another program within
// this time of a look at a directory or file may leave the time stamp that the look saw. A
// listing of a directory changed that recently is read again at its next use until this time
// has passed.
constexpr long long SETTLE_NANOSECONDS = 50'000'000;

// A file system time in nanoseconds.
long long nanoseconds(const timespec &t);

struct DirEntry {
    std::string name;
    bool searchable = false; // a regular, non-hidden file with a valid 8.3 name
};

// The numbers n of the searchable names prefix + n + suffix (lower-cased parts; n in decimal with
// at least `width` digits, leading zeros only to fill the width), in ascending order.
struct NumberedNames {
    std::string prefix, suffix;
    std::size_t width = 0;
    std::vector<long> numbers;
};

struct DirListing {
    // The entries grouped by lower-cased name; each group in byte order of the names.
    std::unordered_map<std::string, std::vector<DirEntry>> byfold;
    // The numbered names asked for so far, kept up to date as entries change: a run numbers
    // its messages and tick files in directories that hold thousands of them.
    mutable std::vector<NumberedNames> numbered;
};

// The listing of a host directory; nullptr when it cannot be read. Valid until the next call
// into the cache. `checked`: the directory's time is looked at now, not only at every so many
// uses, so that a search of the directory sees what other programs have put there.
const DirListing *listdirectory(const std::string &hostdir, bool checked = false);

// The numbers of the searchable names `prefix` + n + `suffix` in the listing, as NumberedNames
// describes them (the parts are compared ignoring case). Valid while the listing is.
const std::vector<long> &listednumbers(const DirListing &listing, const std::string &prefix,
                                       const std::string &suffix, std::size_t width);

// False when the cached listing of the parent of host directory `hostdir` shows no entry of its
// name in any case (nothing is there); true when it does, or when no such listing is cached.
bool mightexist(const std::string &hostdir);

// A number that changes whenever a cached listing is read, changed or dropped, or a directory
// cannot be listed: what was worked out from the listings stays valid while it stays the same.
unsigned long cachegeneration();

// True when the listing holds a searchable entry equal to `name` ignoring case.
bool listedpresent(const DirListing &listing, const std::string &name);
// The spelling of `name` in the listing: the exact name when it is listed, else the first entry
// in byte order that equals it ignoring case; nullptr when none is listed.
const std::string *listedspelling(const DirListing &listing, const std::string &name);

// To be called just before and just after this layer creates, renames, removes or makes the
// entry at host path `path`. Before: a cached listing of its directory that no longer matches
// the directory on disk (changed by another program) is dropped. After: the cached listings of
// the directory take the entry as it now is (present or gone, and its kind) and the directory's
// new modification time.
void beforechange(const std::string &path);
void afterchange(const std::string &path);
// Before a rename: beforechange for both paths, looking at a directory that holds both once.
void beforechange(const std::string &path, const std::string &other);
// Just after a successful rename of `from` to `to`: afterchange for both paths, without looking
// again at the old name where it is known to be gone.
void afterrename(const std::string &from, const std::string &to);

// Host path helpers that keep the spelling of cache keys consistent: "." is the current
// directory, joining onto "." gives the bare name.
std::string hostjoin(const std::string &dir, const std::string &name);
std::string hostparent(const std::string &path);

// Lower-cased copy of a name, as the cache keys it.
std::string foldascii(const std::string &name);
