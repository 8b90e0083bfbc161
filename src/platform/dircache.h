#pragma once
// Cached directory listings (internal to the platform layer). A listing is read once and reused
// while the directory keeps its identity and modification time; operations of this layer that
// change a directory forget its listing, because a modification time may be too coarse to show
// a change made within the same tick.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct DirEntry {
    std::string name;
    bool searchable = false; // a regular, non-hidden file with a valid 8.3 name
};

struct DirListing {
    std::vector<DirEntry> entries;                  // in name order (bytes)
    std::unordered_map<std::string, size_t> folded; // lower-cased name -> first entry with it
    std::unordered_set<std::string> searchable;     // lower-cased names of searchable entries
};

// The listing of a host directory; nullptr when it cannot be read. Valid until the next call
// into the cache.
const DirListing *listdirectory(const std::string &hostdir);
// Drops every cached listing of this host directory (under any spelling).
void forgetdirectory(const std::string &hostdir);

// Host path helpers that keep the spelling of cache keys consistent: "." is the current
// directory, joining onto "." gives the bare name.
std::string hostjoin(const std::string &dir, const std::string &name);
std::string hostparent(const std::string &path);
// Forgets the listing of the directory holding `path`.
void forgetparent(const std::string &path);

// Lower-cased copy of a name, as the cache keys it.
std::string foldascii(const std::string &name);
