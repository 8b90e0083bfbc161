// Fuzzes the all-files list update: addtoallfileslist on a fuzzed existing list. The input is
// four lines, area name, file name, size and description, then the list; without the fourth
// line feed there is no list yet and a new one is made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filelist/allfiles.h"
#include "fuzzrun.h"
#include "intake/ticklines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Fields fields = splitfields(data, size, 4);
    FuzzRun r;
    Run &run = r.run;
    // The names as the tick reader gives them.
    const std::string areaname = tickname(fields.lines[0], AREANAME_ROOM);
    std::string filename = tickname(fields.lines[1], FILENAME_ROOM + 1);
    if (namefault(filename, false) != NameFault::none)
        filename.clear();
    EntryValues values;
    values.size = std::strtoll(fields.lines[2].c_str(), nullptr, 10);
    values.date = "Dec-22-2026";
    values.description = tickdescription(fields.lines[3]);
    const Area area{"C:\\Files\\Area\\", "Area files", "C:\\Lists\\AllFiles.txt"};
    if (fields.hasrest)
        writefile("Lists/AllFiles.txt", fields.rest);

    endsornot([&] {
        addtoallfileslist(run.lists, areaname, filename, area, values);
        writeallfileslists(run.lists);
    });
    for (const std::string &name : entries("Lists"))
        require(name[0] != '.', "no temporary file is left beside the list");
    require(!readfile("Lists/AllFiles.txt").empty() || fields.hasrest,
            "a new list is made when there is none");
    // Entering the same file again changes nothing once its entry stands in the list. (Ticks
    // without area or file name never get here: the bad pass takes them.)
    // A name beginning with ";" makes its entry a comment line, entered anew each time.
    if (areaname.empty() || filename.empty() || filename[0] == ';') {
        clearscratch();
        return 0;
    }
    endsornot([&] {
        addtoallfileslist(run.lists, areaname, filename, area, values);
        writeallfileslists(run.lists);
    });
    std::string second = readfile("Lists/AllFiles.txt");
    endsornot([&] {
        addtoallfileslist(run.lists, areaname, filename, area, values);
        writeallfileslists(run.lists);
    });
    require(readfile("Lists/AllFiles.txt") == second, "entering a file again changes nothing");
    clearscratch();
    return 0;
}
