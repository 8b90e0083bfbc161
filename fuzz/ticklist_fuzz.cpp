// Fuzzes the tick file reader: checkinbound, readtickfile and readtickvalues on fuzzed tick
// files. The input holds up to four tick files, separated by lines "~~~".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzrun.h"
#include "intake/ticklines.h"
#include "intake/ticklist.h"
#include "platform/format.h"

namespace {

constexpr std::size_t MAX_TICK_FILES = 4;
constexpr std::string_view SEPARATOR = "\n~~~\n";

bool hasblank(const std::string &text) {
    return text.find(' ') != std::string::npos;
}

bool clean(const std::string &text) {
    return text.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzRun r;
    Run &run = r.run;
    run.settings.DEFAULT[INBOUND].NAME = "C:\\In\\";
    run.intake.INBOUNDDIR = INBOUND;

    std::string_view input(reinterpret_cast<const char *>(data), size);
    std::size_t written = 0;
    while (written < MAX_TICK_FILES) {
        std::size_t end = input.find(SEPARATOR);
        // Lower-case names too: the scan ignores case.
        writefile(format(written % 2 ? "In/t%zu.tic" : "In/T%zu.TIC", written),
                  input.substr(0, end));
        ++written;
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + SEPARATOR.size());
    }

    require(checkinbound(run) == 0, "the scan finds the tick files");
    require(run.intake.NUMBEROFTICKS == static_cast<int>(written), "every tick file is listed");
    readtickfile(run);
    for (int z = 0; z < run.intake.NUMBEROFTICKS; ++z) {
        const TICK &t = run.intake.tick[z];
        require(t.areaname.size() <= AREANAME_ROOM && !hasblank(t.areaname),
                "an area name has at most 15 characters and no blank");
        require(t.filename.empty() || usablefilename(t.filename),
                "a file name is usable in the directory being processed");
        require(!hasblank(t.filename), "a file name has no blank");
        if (z > 0) {
            const TICK &p = run.intake.tick[z - 1];
            require(sort_function(format("%-15s", p.areaname.c_str()),
                                  format("%-15s", t.areaname.c_str())) <= 0,
                    "the list is sorted by area");
        }
        require(readtickvalues(run, "C:\\In\\" + t.tickfilename, z) == 0,
                "a listed tick file can be read");
        require(run.intake.TICKORIGIN.size() <= TICKORIGIN_ROOM, "the origin fits its room");
        require(run.intake.TICKDESCRIPTION.size() <= TICKDESCRIPTION_ROOM,
                "the description fits its room");
        require(clean(run.intake.TICKORIGIN) && clean(run.intake.TICKDESCRIPTION),
                "origin and description hold no line end, NUL or Ctrl-Z");
    }
    clearscratch();
    return 0;
}
