#pragma once
// The values of the file moved last and the four report streams.
#include <cstdint>
#include <string>

#include "platform/dostext.h"

struct FileValues {
    std::string FILEDATE = "-1"; // "%s-%2u-%u", or "-1" when not obtained
    std::int64_t FILESIZE = -1;  // bytes, or -1 when not obtained
    std::string REPLACED;        // the older file of the area that it replaced, or ""
};

struct Reports {
    FileWriter knownstream;
    FileWriter unknownstream;
    FileWriter dupestream;
    FileWriter badstream;
    std::int64_t NUMBERMSG = 0;
    std::int64_t TOTALSIZEKNOWN = 0;
    std::int64_t TOTALSIZEUNKNOWN = 0;
};
