#pragma once
// Lookup of a file area in the file-area list.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/settings.h"
#include "console/activity.h"
#include "platform/dosfs.h"

constexpr std::size_t FILEDEST_ROOM = 79;
constexpr std::size_t FILEECHODESC_ROOM = 68;
constexpr std::size_t ALLFILES_ROOM = 79;

// What the file-area list says of one area.
struct Area {
    std::string destination; // the area's directory, with its separator
    std::string description;
    std::string allfiles; // the path of its all-files list
    bool operator==(const Area &) const = default;
};

// The file-area list named by the FILEAREADESC setting, and the lines of it as last read, kept
// while the file holds the same bytes: a run looks up every tick file's area, and reading and
// cutting the whole list into lines for each would cost more than the rest of the lookup. A
// lookup looks at the file's stamp; only a file whose stamp has changed since the read is read
// again, and cut again only when its bytes differ.
//
// The stamp is kept only for a file that had not changed in the tick of the clock in which it
// was read (see settledbefore); a list changed just before is read at every lookup until a read
// finds it settled.
struct AreaList {
    AreaList(const Settings &s, Disk &d) : settings(s), disk(d) {}
    const Settings &settings;
    Disk &disk;                           // the list is looked up and read through it
    std::optional<std::string> keptbytes; // the bytes they were cut from; none: nothing kept
    std::optional<FileStamp> keptstamp;   // the file's stamp as of the read of keptbytes
    std::vector<std::string> keptlines;
    // What the lookups of each area name in keptlines found, for lookups that showed nothing.
    std::unordered_map<std::string, std::optional<Area>> found;
    int steps = 0;          // the steps under way (see AreaLookupStep)
    bool steplines = false; // keptlines are the list as the steps under way first found it
};

// A step that looks up many areas in a row, with no change of its own in between (the planning
// of a pass): while it lasts, every lookup takes the list as the step's first lookup found it,
// so the list is looked at once for the step, not once per lookup.
class AreaLookupStep {
  public:
    explicit AreaLookupStep(AreaList &a) : areas(a) { ++areas.steps; }
    AreaLookupStep(const AreaLookupStep &) = delete;
    AreaLookupStep &operator=(const AreaLookupStep &) = delete;
    ~AreaLookupStep() {
        if (--areas.steps == 0)
            areas.steplines = false;
    }

  private:
    AreaList &areas;
};

// The area when it is found on a well-formed line; none when it is not listed or its line is
// faulty (shown). Ends the run when the list cannot be opened.
std::optional<Area> seekarea(AreaList &areas, Activity &activity, const std::string &areaname);

// The next position of a line of `length` characters: counter + 1 while that is inside the line;
// otherwise shows the faulty-line message and gives 0.
int checkline(Activity &activity, int counter, int length);

// Calls `visit` with every area of a well-formed line of the file-area list, as the lookup would
// read it, without showing anything; nothing when the list cannot be opened.
void eachlistedarea(AreaList &areas, const std::function<void(const Area &area)> &visit);

// One line of the file-area list that names an area, as the lookup reads it.
struct ListedArea {
    int linenumber = 0;
    std::string areaname;     // the line's first word
    std::optional<Area> area; // none: the line is faulty
};

// Every line of the file-area list that names an area, in order, without showing anything;
// none when the list cannot be opened.
std::optional<std::vector<ListedArea>> listedareas(AreaList &areas);
