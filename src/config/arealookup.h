#pragma once
// Lookup of a file area in the file-area list.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Run;

// 1 when the area is found on a well-formed line (FILEDEST, FILEECHODESC, ALLFILES set), 0 when
// it is not listed or its line is faulty. Ends the run when the list cannot be opened.
int seekarea(Run &run, const std::string &AREANAME);

// The next position of a line of `length` characters: COUNTER + 1 while that is inside the line;
// otherwise shows the faulty-line message and gives 0.
int checkline(Run &run, int COUNTER, int length);

// Calls `visit` with FILEDEST and ALLFILES of every well-formed line of the file-area list, as
// the lookup would read them, without showing anything; nothing when the list cannot be opened.
void eachlistedarea(
    Run &run,
    const std::function<void(const std::string &FILEDEST, const std::string &ALLFILES)> &visit);

// One line of the file-area list that names an area, as the lookup reads it.
struct ListedArea {
    int LINENUMBER = 0;
    std::string AREANAME; // the line's first word
    bool wellformed = false;
    std::string FILEDEST, FILEECHODESC, ALLFILES; // of a well-formed line
};

// Every line of the file-area list that names an area, in order, without showing anything;
// none when the list cannot be opened.
std::optional<std::vector<ListedArea>> listedareas(Run &run);
