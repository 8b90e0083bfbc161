#pragma once
// Results of the last file-area lookup.
#include <optional>
#include <string>
#include <vector>

constexpr std::size_t FILEDEST_ROOM = 79;
constexpr std::size_t FILEECHODESC_ROOM = 68;
constexpr std::size_t ALLFILES_ROOM = 79;

struct Areas {
    std::string FILEDEST;
    std::string FILEECHODESC;
    std::string ALLFILES;
    std::string OLDFILEECHODESC;
    // The lines of the file-area list as last read, kept while the file holds the same bytes: a
    // run looks up every tick file's area, and cutting the whole list into lines for each would
    // cost more than the rest of the lookup.
    std::optional<std::string> keptbytes; // the bytes they were cut from; none: nothing kept
    std::vector<std::string> keptlines;
};
