#pragma once
#include <cstdint>
#include <string>

// A change to an all-files list, with the texts it writes made beforehand.
struct ListChange {
    enum class Kind { add, remove };
    Kind kind = Kind::add;
    std::string areaname;
    std::string filename;
    // For an entry added: the list's path as configured (a new list's first comment line), the
    // box of the area (header line, description line, bottom border), the entry and its size.
    std::string allfiles;
    std::string header;
    std::string entry;
    std::int64_t size = 0;
};
