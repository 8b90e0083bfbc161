#pragma once
// Results of the last file-area lookup.
#include <string>

constexpr std::size_t FILEDEST_ROOM = 79;
constexpr std::size_t FILEECHODESC_ROOM = 68;
constexpr std::size_t ALLFILES_ROOM = 79;

struct Areas {
    std::string FILEDEST;
    std::string FILEECHODESC;
    std::string ALLFILES;
    std::string OLDFILEECHODESC;
};
