#include "config/arealookup.h"

#include "config/directoryend.h"
#include "console/console.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "platform/textbytes.h"

namespace {

// Room of one line of the list: at most 255 characters at a time.
constexpr std::size_t AREALINE_ROOM = 256;

const char *const FAULTY_LINE = "\nError in configfile, area will be treated as unknown!";

// One line of the list and the position in it; `advance` moves on through checkline, or
// without its message when `quiet`. `told` is set once it has shown a message.
struct Cursor {
    Activity *activity; // none: quiet
    const std::string &STRING;
    int COUNTER = 0;
    bool told = false;

    char here() const { return COUNTER < static_cast<int>(STRING.size()) ? STRING[COUNTER] : '\0'; }
    bool advance() {
        int length = static_cast<int>(STRING.size());
        if (activity == nullptr)
            COUNTER = COUNTER + 1 < length ? COUNTER + 1 : 0;
        else
            told |= (COUNTER = checkline(*activity, COUNTER, length)) == 0;
        return COUNTER != 0;
    }
    void faulty() {
        if (activity != nullptr)
            printactivity(*activity, FAULTY_LINE);
        told = activity != nullptr;
    }
    bool skipblanks() {
        while (here() == ' ')
            if (!advance())
                return false;
        return true;
    }
};

bool namehere(const Cursor &line, const std::string &areaname) {
    std::size_t at = static_cast<std::size_t>(line.COUNTER);
    if (areaname.empty() || line.STRING.size() - at < areaname.size())
        return false;
    return equalsignorecase(std::string_view(line.STRING).substr(at, areaname.size()), areaname);
}

// Reads the fields of the line that matched, from the position behind the name; none when the
// line is faulty (its message shown unless the cursor is quiet).
std::optional<Area> readfields(Cursor &line) {
    Area area;
    while (line.here() != '"')
        if (!line.advance())
            return std::nullopt;
    if (!line.advance())
        return std::nullopt;
    while (line.here() != '"') {
        area.description += line.here();
        if (!line.advance())
            return std::nullopt;
    }
    if (!line.advance() || !line.skipblanks())
        return std::nullopt;
    while (line.here() != ' ') {
        if (line.here() == ';') {
            line.faulty();
            return std::nullopt;
        }
        area.destination += line.here();
        if (!line.advance())
            return std::nullopt;
    }
    char separator = directoryseparator(area.destination);
    if (!area.destination.empty() && area.destination.back() != separator)
        area.destination += separator;
    if (!line.skipblanks())
        return std::nullopt;
    while (line.here() != ' ' && line.here() != ';' && line.here() != '\n') {
        area.allfiles += line.here();
        if (!line.advance())
            return std::nullopt;
    }
    // Fields that are empty or longer than their rooms make the line faulty.
    if (area.allfiles.empty() || area.destination.empty() || area.description.empty() ||
        area.allfiles.size() > ALLFILES_ROOM || area.destination.size() > FILEDEST_ROOM ||
        area.description.size() > FILEECHODESC_ROOM) {
        line.faulty();
        return std::nullopt;
    }
    return area;
}

// The lines of the list as the lookup reads them (pieces of at most 255 characters); the reason
// when the list cannot be opened. The list is read again only when its stamp differs from that
// of the read the kept lines come from, and cut into lines again only when its bytes differ.
Result<const std::vector<std::string> *> arealistlines(AreaList &areas) {
    const std::string &path = areas.settings[FILEAREADESC];
    if (areas.steplines)
        return &areas.keptlines;
    areas.steplines = areas.steps > 0;
    if (areas.keptbytes && areas.keptstamp && dosfilestamp(areas.disk, path) == areas.keptstamp)
        return &areas.keptlines;
    std::int64_t tick = filetimetick();
    Result<FileBytes> arealist = readfilebytes(areas.disk, path);
    if (!arealist || !arealist->complete || areas.keptbytes != arealist->bytes) {
        areas.keptbytes.reset();
        areas.keptstamp.reset();
        areas.keptlines.clear();
        areas.found.clear();
        if (!arealist) {
            areas.steplines = false;
            return arealist.failure();
        }
        areas.keptlines = dostextlines(arealist->bytes, AREALINE_ROOM);
        if (arealist->complete)
            areas.keptbytes = std::move(arealist->bytes);
    }
    // The stamp of this read, kept only when a later change will show in it.
    const std::optional<FileStamp> &read = arealist->stamp;
    bool settled = areas.keptbytes && read && settledbefore(read->modified, read->changed, tick);
    areas.keptstamp = settled ? arealist->stamp : std::nullopt;
    return &areas.keptlines;
}

} // namespace

int checkline(Activity &activity, int counter, int length) {
    if (counter + 1 < length)
        return counter + 1;
    printactivity(activity, FAULTY_LINE);
    return 0;
}

namespace {

// The walk of the lookup over the lines; `told` is set when it showed a message.
std::optional<Area> walkarealines(const std::vector<std::string> &lines, Activity &activity,
                                  const std::string &areaname, bool &told) {
    for (const std::string &STRING : lines) {
        Cursor line{&activity, STRING};
        if (!line.skipblanks()) {
            told = line.told;
            return std::nullopt;
        }
        if (line.here() == ';' || line.here() == '\n')
            continue;
        if (!namehere(line, areaname))
            continue;
        line.COUNTER += static_cast<int>(areaname.size());
        std::optional<Area> area = readfields(line);
        told = line.told;
        return area;
    }
    return std::nullopt;
}

} // namespace

std::optional<Area> seekarea(AreaList &areas, Activity &activity, const std::string &areaname) {
    Result<const std::vector<std::string> *> lines = arealistlines(areas);
    if (!lines) {
        std::string what =
            format("Cannot find or open file %s", areas.settings[FILEAREADESC].c_str());
        printfailure(activity, what, lines.failure());
        endrun(1, what + ".");
    }
    if (auto found = areas.found.find(areaname); found != areas.found.end())
        return found->second;
    bool told = false;
    std::optional<Area> area = walkarealines(**lines, activity, areaname, told);
    // A lookup that showed a message shows it again each time.
    if (!told)
        areas.found.emplace(areaname, area);
    return area;
}

std::optional<std::vector<ListedArea>> listedareas(AreaList &areas) {
    Result<const std::vector<std::string> *> lines = arealistlines(areas);
    if (!lines)
        return std::nullopt;
    std::vector<ListedArea> listed;
    int linenumber = 0;
    bool linebegins = true; // the piece begins a line (the one before ended with its line feed)
    for (const std::string &STRING : **lines) {
        linenumber += linebegins;
        linebegins = !STRING.empty() && STRING.back() == '\n';
        Cursor line{nullptr, STRING};
        // The lookup stops at a piece of blanks only; so does this walk.
        if (!line.skipblanks())
            break;
        if (line.here() == ';' || line.here() == '\n')
            continue;
        ListedArea area;
        area.linenumber = linenumber;
        std::size_t name = static_cast<std::size_t>(line.COUNTER);
        area.areaname = STRING.substr(name, STRING.find_first_of(" \n", name) - name);
        if (line.here() != '"')
            area.area = readfields(line);
        listed.push_back(area);
    }
    return listed;
}

void eachlistedarea(AreaList &areas, const std::function<void(const Area &area)> &visit) {
    if (std::optional<std::vector<ListedArea>> listed = listedareas(areas))
        for (const ListedArea &line : *listed)
            if (line.area)
                visit(*line.area);
}
