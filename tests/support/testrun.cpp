/*
 * Lists the entries of a directory, subdirectories included, in sorted order, and throws when the
 * directory is missing.
 */
#include "support/testrun.h"

#include <algorithm>
#include <filesystem>

std::vector<std::string> TestRun::names(const std::string &relative) const {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir.host(relative)))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}
