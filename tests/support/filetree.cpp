/*
 * Loads host directories into a FileTree, writes such a tree back to disk, and turns one into a
 * text for comparison. readtree numbers files from nextfile, which starts at 1, so fileat can use
 * 0 for a name that is missing or a directory. writetree and fingerprint walk the names and fetch
 * data by file number, so a file without a name is neither written nor shown.
 */
#include "support/filetree.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
constexpr std::int64_t BILLION = 1000000000;
}

bool FileTree::isdirectory(const std::string &path) const {
    auto found = names.find(path);
    return found != names.end() && found->second.directory;
}

long FileTree::fileat(const std::string &path) const {
    auto found = names.find(path);
    return found == names.end() || found->second.directory ? 0 : found->second.file;
}

std::string parentpath(const std::string &path) {
    return fs::path(path).parent_path().string();
}

FileTree readtree(const std::vector<std::string> &roots) {
    FileTree tree;
    for (const std::string &root : roots) {
        tree.names[root] = TreeEntry{true, 0};
        for (const auto &entry : fs::recursive_directory_iterator(root)) {
            std::string path = entry.path().string();
            if (entry.is_directory()) {
                tree.names[path] = TreeEntry{true, 0};
                continue;
            }
            std::ifstream in(path, std::ios::binary);
            FileData data;
            data.bytes.assign(std::istreambuf_iterator<char>(in), {});
            struct stat status;
            if (stat(path.c_str(), &status) == 0)
                data.mtime = status.st_mtim.tv_sec * BILLION + status.st_mtim.tv_nsec;
            // Each name read gets a number of its own, so two hard links on disk become two files
            // in the tree.
            long file = tree.nextfile++;
            tree.files[file] = data;
            tree.names[path] = TreeEntry{false, file};
        }
    }
    return tree;
}

void writetree(const FileTree &tree, const std::vector<std::string> &roots) {
    for (const std::string &root : roots)
        for (const auto &entry : fs::directory_iterator(root))
            fs::remove_all(entry.path());
    // A parent's path is a prefix of its children's, so it comes first.
    for (const auto &[path, entry] : tree.names) {
        if (entry.directory) {
            fs::create_directories(path);
            continue;
        }
        const FileData &data = tree.files.at(entry.file);
        // The temporary stream closes at the end of this statement, so no late flush can replace
        // the time set below.
        std::ofstream(path, std::ios::binary) << data.bytes;
        if (data.mtime != 0) {
            // UTIME_OMIT leaves the access time alone; an mtime of 1500000000 becomes 1 second and
            // 500000000 nanoseconds.
            struct timespec times[2] = {{0, UTIME_OMIT},
                                        {data.mtime / BILLION, data.mtime % BILLION}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }
}

std::string fingerprint(const FileTree &tree) {
    std::string text;
    for (const auto &[path, entry] : tree.names) {
        text += path;
        if (entry.directory) {
            text += "/\n";
            continue;
        }
        const FileData &data = tree.files.at(entry.file);
        // The size before the bytes keeps entries apart even when a file holds tabs or line feeds.
        // File numbers stay out, so trees numbered differently can still match.
        text += "\t" + std::to_string(data.mtime) + "\t" + std::to_string(data.bytes.size()) +
                "\t" + data.bytes + "\n";
    }
    return text;
}
