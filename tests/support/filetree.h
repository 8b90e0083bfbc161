#pragma once
// A directory tree held in memory for the crash-state tests: names (host paths) that lead to
// directories or to files, and the files apart from their names, so that one file can have two
// names, or none, as on a real file system.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FileData {
    std::string bytes;
    std::int64_t mtime = 0; // nanoseconds; 0 leaves the time the file is written
};

struct TreeEntry {
    bool directory = false;
    long file = 0; // of a file entry
};

struct FileTree {
    std::map<std::string, TreeEntry> names; // host path -> entry, the roots included
    std::map<long, FileData> files;         // file number -> its data
    long nextfile = 1;

    bool isdirectory(const std::string &path) const;
    // The file a name leads to, 0 when it leads to none.
    long fileat(const std::string &path) const;
};

// The directory part of a host path.
std::string parentpath(const std::string &path);

// The tree below the host directories `roots`, which must exist.
FileTree readtree(const std::vector<std::string> &roots);
// Empties the host directories `roots` and writes the tree into them.
void writetree(const FileTree &tree, const std::vector<std::string> &roots);
// A text that two trees share exactly when their names and data are the same.
std::string fingerprint(const FileTree &tree);
