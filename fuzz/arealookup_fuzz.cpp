// Fuzzes the file-area lookup: seekarea on a fuzzed file-area list. The first line of the input
// is the area name (taken as the tick reader takes it: blanks dropped, at most 15 characters),
// the rest is the list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "config/arealookup.h"
#include "config/directoryend.h"
#include "fuzzrun.h"
#include "intake/intake.h"
#include "intake/ticklines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Fields fields = splitfields(data, size, 1);
    std::string areaname = tickname(fields.lines[0], AREANAME_ROOM);

    FuzzRun r;
    Run &run = r.run;
    run.settings.set(FILEAREADESC, "C:\\FileEcho.cfg");
    writefile("FileEcho.cfg", fields.rest);
    std::optional<Area> found;
    endsornot([&] { found = seekarea(run.areas, run.console, areaname); });
    if (found) {
        const Area &area = *found;
        require(!area.destination.empty() && area.destination.size() <= FILEDEST_ROOM &&
                    area.destination.back() == directoryseparator(area.destination),
                "a destination has at most 79 characters and ends with its separator");
        require(!area.description.empty() && area.description.size() <= FILEECHODESC_ROOM,
                "a description has 1 to 68 characters");
        require(!area.allfiles.empty() && area.allfiles.size() <= ALLFILES_ROOM,
                "an all-files path has 1 to 79 characters");
    }
    clearscratch();
    return 0;
}
