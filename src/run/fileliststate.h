#pragma once
#include <cstdint>

struct FileList {
    std::int64_t EXISTOLDTOTAL = 0; // size of the entry that the current update replaces
};
