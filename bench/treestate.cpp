/*
 * Takes a snapshot of a directory tree as a sorted map from relative path to kind, inode, size and
 * modification time, and compares two such snapshots by kind and size alone. Inodes and times are
 * recorded for callers but play no part in that comparison.
 */
#include "treestate.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

TreeState readtree(const std::string &root) {
    TreeState tree;
    std::size_t prefix = fs::path(root).lexically_normal().string().size();
    for (const fs::directory_entry &item :
         fs::recursive_directory_iterator(fs::path(root).lexically_normal())) {
        struct stat st {};
        // lstat does not follow links, so a symbolic link is left out rather than recorded as its
        // target.
        if (::lstat(item.path().c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        TreeEntry entry;
        entry.directory = S_ISDIR(st.st_mode);
        entry.inode = st.st_ino;
        entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.mtimens =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // The extra 1 drops the slash after the root: for root /tmp/a the prefix is 6, and
        // /tmp/a/x becomes x.
        tree[item.path().string().substr(prefix + 1)] = entry;
    }
    return tree;
}

std::string shapedifferences(const TreeState &expected, const TreeState &found) {
    std::string out;
    for (const auto &[path, entry] : expected) {
        auto there = found.find(path);
        if (there == found.end())
            out += "missing: " + path + "\n";
        else if (there->second.directory != entry.directory || there->second.size != entry.size)
            out += "differs: " + path + " (" + std::to_string(there->second.size) + " bytes, " +
                   std::to_string(entry.size) + " expected)\n";
    }
    for (const auto &[path, entry] : found)
        if (!expected.contains(path))
            out += "not expected: " + path + "\n";
    return out;
}
