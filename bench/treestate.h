#pragma once
// What a tree holds: every regular file and directory below a root, with what tells whether a
// run left it alone, changed it in place, moved it or replaced it.
#include <cstdint>
#include <map>
#include <string>

struct TreeEntry {
    bool directory = false;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimens = 0; // modification time in nanoseconds
};

// Keyed by the path relative to the root, with '/' between components.
using TreeState = std::map<std::string, TreeEntry>;

TreeState readtree(const std::string &root);

// The differences in kind and size between two trees, one line each ("" when there are none):
// what a replay must get right whatever the inodes and dates.
std::string shapedifferences(const TreeState &expected, const TreeState &found);
