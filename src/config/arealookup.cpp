#include "config/arealookup.h"

#include "config/directoryend.h"
#include "console/console.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/textbytes.h"
#include "run/endrun.h"
#include "run/run.h"

namespace {

// Room of one line of the list: at most 255 characters at a time.
constexpr std::size_t AREALINE_ROOM = 256;

const char *const FAULTY_LINE = "\nError in configfile, area will be treated as unknown!";

// One line of the list and the position in it; `advance` moves on through checkline, or
// without its message when `quiet`.
struct Cursor {
    Run &run;
    const std::string &STRING;
    int COUNTER = 0;
    bool quiet = false;

    char here() const { return COUNTER < static_cast<int>(STRING.size()) ? STRING[COUNTER] : '\0'; }
    bool advance() {
        int length = static_cast<int>(STRING.size());
        if (quiet)
            COUNTER = COUNTER + 1 < length ? COUNTER + 1 : 0;
        else
            COUNTER = checkline(run, COUNTER, length);
        return COUNTER != 0;
    }
    bool skipblanks() {
        while (here() == ' ')
            if (!advance())
                return false;
        return true;
    }
};

bool namehere(const Cursor &line, const std::string &AREANAME) {
    std::size_t at = static_cast<std::size_t>(line.COUNTER);
    if (AREANAME.empty() || line.STRING.size() - at < AREANAME.size())
        return false;
    return equalsignorecase(std::string_view(line.STRING).substr(at, AREANAME.size()), AREANAME);
}

// Reads the fields of the line that matched, from the position behind the name. False when the
// line is faulty (its message shown unless the cursor is quiet).
bool readfields(Run &run, Cursor &line) {
    Areas &areas = run.areas;
    while (line.here() != '"')
        if (!line.advance())
            return false;
    if (!line.advance())
        return false;
    while (line.here() != '"') {
        areas.FILEECHODESC += line.here();
        if (!line.advance())
            return false;
    }
    if (!line.advance() || !line.skipblanks())
        return false;
    while (line.here() != ' ') {
        if (line.here() == ';') {
            if (!line.quiet)
                printactivity(run, FAULTY_LINE);
            return false;
        }
        areas.FILEDEST += line.here();
        if (!line.advance())
            return false;
    }
    char separator = directoryseparator(areas.FILEDEST);
    if (!areas.FILEDEST.empty() && areas.FILEDEST.back() != separator)
        areas.FILEDEST += separator;
    if (!line.skipblanks())
        return false;
    while (line.here() != ' ' && line.here() != ';' && line.here() != '\n') {
        areas.ALLFILES += line.here();
        if (!line.advance())
            return false;
    }
    // Fields that are empty or longer than their rooms make the line faulty.
    if (areas.ALLFILES.empty() || areas.FILEDEST.empty() || areas.FILEECHODESC.empty() ||
        areas.ALLFILES.size() > ALLFILES_ROOM || areas.FILEDEST.size() > FILEDEST_ROOM ||
        areas.FILEECHODESC.size() > FILEECHODESC_ROOM) {
        if (!line.quiet)
            printactivity(run, FAULTY_LINE);
        return false;
    }
    return true;
}

// The lines of the list as the lookup reads them (pieces of at most 255 characters); nullptr
// when the list cannot be opened. The list is read at every lookup, and cut into lines again
// only when its bytes differ from those the kept lines were cut from.
const std::vector<std::string> *arealistlines(Run &run) {
    Areas &areas = run.areas;
    std::optional<FileBytes> AREADESC = readfilebytes(run.setting(FILEAREADESC));
    if (AREADESC && AREADESC->complete && areas.keptbytes == AREADESC->bytes)
        return &areas.keptlines;
    areas.keptbytes.reset();
    areas.keptlines.clear();
    if (!AREADESC)
        return nullptr;
    areas.keptlines = dostextlines(AREADESC->bytes, AREALINE_ROOM);
    if (AREADESC->complete)
        areas.keptbytes = std::move(AREADESC->bytes);
    return &areas.keptlines;
}

} // namespace

int checkline(Run &run, int COUNTER, int length) {
    if (COUNTER + 1 < length)
        return COUNTER + 1;
    printactivity(run, FAULTY_LINE);
    return 0;
}

int seekarea(Run &run, const std::string &AREANAME) {
    Areas &areas = run.areas;
    areas.FILEDEST.clear();
    areas.FILEECHODESC.clear();
    areas.ALLFILES.clear();
    const std::vector<std::string> *lines = arealistlines(run);
    if (lines == nullptr) {
        printactivity(run,
                      format("\nCannot find or open file %s.", run.setting(FILEAREADESC).c_str()));
        endrun(1);
    }
    for (const std::string &STRING : *lines) {
        Cursor line{run, STRING};
        if (!line.skipblanks())
            return 0;
        if (line.here() == ';' || line.here() == '\n')
            continue;
        if (!namehere(line, AREANAME))
            continue;
        line.COUNTER += static_cast<int>(AREANAME.size());
        return readfields(run, line) ? 1 : 0;
    }
    return 0;
}

std::optional<std::vector<ListedArea>> listedareas(Run &run) {
    Areas &areas = run.areas;
    const std::vector<std::string> *lines = arealistlines(run);
    if (lines == nullptr)
        return std::nullopt;
    std::vector<ListedArea> listed;
    int LINENUMBER = 0;
    bool linebegins = true; // the piece begins a line (the one before ended with its line feed)
    for (const std::string &STRING : *lines) {
        LINENUMBER += linebegins;
        linebegins = !STRING.empty() && STRING.back() == '\n';
        Cursor line{run, STRING, 0, true};
        // The lookup stops at a piece of blanks only; so does this walk.
        if (!line.skipblanks())
            break;
        if (line.here() == ';' || line.here() == '\n')
            continue;
        ListedArea area;
        area.LINENUMBER = LINENUMBER;
        std::size_t name = static_cast<std::size_t>(line.COUNTER);
        area.AREANAME = STRING.substr(name, STRING.find_first_of(" \n", name) - name);
        areas.FILEDEST.clear();
        areas.FILEECHODESC.clear();
        areas.ALLFILES.clear();
        area.wellformed = line.here() != '"' && readfields(run, line);
        if (area.wellformed) {
            area.FILEDEST = areas.FILEDEST;
            area.FILEECHODESC = areas.FILEECHODESC;
            area.ALLFILES = areas.ALLFILES;
        }
        listed.push_back(area);
    }
    areas.FILEDEST.clear();
    areas.FILEECHODESC.clear();
    areas.ALLFILES.clear();
    return listed;
}

void eachlistedarea(
    Run &run,
    const std::function<void(const std::string &FILEDEST, const std::string &ALLFILES)> &visit) {
    if (std::optional<std::vector<ListedArea>> listed = listedareas(run))
        for (const ListedArea &area : *listed)
            if (area.wellformed)
                visit(area.FILEDEST, area.ALLFILES);
}
