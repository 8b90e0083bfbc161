// Fuzzes the tick file reader: checkinbound, readtickfile and readtickvalues on fuzzed tick
// files; then the passes over them with every check of arriving ticks on (CHECKCRC,
// TICPASSWORD, HOLDMISSING, REPLACES, LDESC). The input holds up to four tick files, separated
// by lines "~~~".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "filelist/allfiles.h"
#include "fuzzrun.h"
#include "intake/ticklines.h"
#include "intake/ticklist.h"
#include "platform/dosname.h"
#include "platform/format.h"
#include "platform/nodeaddress.h"
#include "process/badpasses.h"
#include "process/knownpasses.h"

namespace {

constexpr std::size_t MAX_TICK_FILES = 4;
constexpr std::string_view SEPARATOR = "\n~~~\n";

bool hasblank(const std::string &text) {
    return text.find(' ') != std::string::npos;
}

bool clean(const std::string &text) {
    return text.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos;
}

constexpr const char *PASSWORD = "Secret";
const std::string VICTIM = "precious";

// Each listed area file goes into C:\Area\, which also holds two older files.
void listareas(const Run &run) {
    std::string list;
    for (const Tick &tick : run.intake.ticks)
        list += tick.areaname + " \"Area\" C:\\Area\\ C:\\Area.LST\n";
    writefile("Areas.cfg", list);
    writefile("Area/OLD.ZIP", "old");
    writefile("Area/OLDER.ZIP", "older");
}

// Every described file that may be there is there, holding its own name (so a seed can carry
// its CRC); outside the directories that the passes work on lie files that nothing may touch.
void placefiles(const Run &run) {
    for (std::size_t z = 0; z < run.intake.ticks.size(); ++z) {
        const std::string &name = run.intake.ticks[z].filename;
        // A name that is a path is kept for its bad entry; its file would lie outside In.
        bool path = name.find_first_of("/\\") != std::string::npos || name == "." || name == "..";
        if (!name.empty() && !path && (z % 3 != 2))
            writefile("In/" + name, name);
    }
    writefile("Victim.txt", VICTIM);
    writefile("Other/OLD.ZIP", VICTIM);
}

bool knownplace(const std::filesystem::path &relative) {
    static const std::set<std::string> places = {"In",    "Pending",    "Bad",          "Dupes",
                                                 "Tick",  "Area",       "Areas.cfg",    "Area.LST",
                                                 "Other", "Victim.txt", "Garvelin.late"};
    std::string first = relative.begin()->string();
    return places.count(first) > 0 || relative.extension() == ".$GV";
}

// The passes of the inbound stage with every check on; they must neither crash nor touch a
// file outside the directories they work on, nor ever write the password anywhere.
void checkedpasses(FuzzRun &r, bool hold, bool passwordininput) {
    Run &run = r.run;
    for (auto [slot, value] :
         std::vector<std::pair<int, const char *>>{{UNKNOWNAREA, "C:\\Pending\\"},
                                                   {BADTICKS, "C:\\Bad\\"},
                                                   {DUPES, "C:\\Dupes\\"},
                                                   {TICKDEST, "C:\\Tick\\"},
                                                   {FILEAREADESC, "C:\\Areas.cfg"},
                                                   {ANNOUNCEFILES, "N"},
                                                   {DELETETICK, "N"},
                                                   {CHECKCRC, "Y"},
                                                   {HOLDMISSING, hold ? "1" : "0"},
                                                   {REPLACES, "Y"},
                                                   {LDESC, "Y"}})
        run.settings.set(slot, value);
    run.settings.ticpasswords = {{*parsenodeaddress("2:280/1"), PASSWORD}};
    // The tick files were written just now: with HOLDMISSING each one without its file waits.
    r.clock.time = SystemClock().now();
    listareas(run);
    placefiles(run);
    readtickfile(run.intake);
    beginstage(run.lists);
    {
        InScratch here;
        Stage stage = run.stage();
        endsornot([&] {
            processdupes(stage);
            processbadtickfiles(stage);
            processunknown(stage);
            processknown(stage);
        });
    }
    require(readfile("Victim.txt") == VICTIM && readfile("Other/OLD.ZIP") == VICTIM,
            "no file outside the directories of the passes is touched");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(scratchroot())) {
        auto relative = std::filesystem::relative(entry.path(), scratchroot());
        require(knownplace(relative), "nothing is written outside the directories of the passes");
        if (!passwordininput && entry.is_regular_file() && relative.begin()->string() != "In")
            require(readfile(relative.string()).find(PASSWORD) == std::string::npos,
                    "the password is never written");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzRun r;
    Run &run = r.run;
    run.settings.set(INBOUND, "C:\\In\\");
    run.intake.directory = INBOUND;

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

    require(checkinbound(run.intake) == 0, "the scan finds the tick files");
    require(run.intake.ticks.size() == written, "every tick file is listed");
    readtickfile(run.intake);
    for (std::size_t z = 0; z < run.intake.ticks.size(); ++z) {
        const Tick &t = run.intake.ticks[z];
        require(t.areaname.size() <= AREANAME_ROOM && !hasblank(t.areaname),
                "an area name has at most 15 characters and no blank");
        require(t.namefault != NameFault::none || t.filename.empty() || valid83(t.filename),
                "a file name without a fault is a DOS 8.3 name");
        require(namefault(t.filename, false) != NameFault::control,
                "a file name is shown without control bytes");
        require(!hasblank(t.filename), "a file name has no blank");
        if (z > 0) {
            const Tick &p = run.intake.ticks[z - 1];
            require(sort_function(format("%-15s", p.areaname.c_str()),
                                  format("%-15s", t.areaname.c_str())) <= 0,
                    "the list is sorted by area");
        }
        require(readtickvalues(run.console, t, run.intake.status, "C:\\In\\" + t.tickfilename) == 0,
                "a listed tick file can be read");
        require(t.origin.size() <= TICKORIGIN_ROOM, "the origin fits its room");
        require(t.description.size() <= TICKDESCRIPTION_ROOM, "the description fits its room");
        require(clean(t.origin) && clean(t.description),
                "origin and description hold no line end, NUL or Ctrl-Z");
    }
    // As the text reader sees the input: without NULs and carriage returns.
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != '\0' && data[i] != '\r')
            text += static_cast<char>(data[i]);
    checkedpasses(r, size % 2 == 1, text.find(PASSWORD) != std::string::npos);
    clearscratch();
    return 0;
}
