#pragma once
#include <cstdint>
#include <memory>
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
    std::shared_ptr<const std::string> header; // one text for the entries of an area (none: "")
    std::string entry;
    std::int64_t size = 0;

    const std::string &headertext() const {
        static const std::string none;
        return header ? *header : none;
    }
};
