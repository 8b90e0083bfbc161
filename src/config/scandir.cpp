#include "config/scandir.h"

#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"

namespace {

// The longest prefix that the walk below looks at: up to the last separator that has a
// character before it and is not the first character.
std::string lastprefix(const std::string &dirname) {
    for (std::size_t p = dirname.size(); p > 1; --p)
        if (isseparator(dirname[p - 1]))
            return dirname.substr(0, p - 1);
    return std::string();
}

} // namespace

void scandir(Disk &disk, Activity &activity, const std::string &dirname) {
    // Every file moved looks at its directory: when the whole path is there, so is each part.
    std::string whole = lastprefix(dirname);
    if (!whole.empty() && dosdirexists(disk, whole))
        return;
    std::string prefix;
    for (std::size_t p = 0; p + 1 < dirname.size(); ++p) {
        prefix += dirname[p];
        char next = dirname[p + 1];
        if (!isseparator(next))
            continue;
        if (dosdirexists(disk, prefix))
            continue;
        if (Result<void> made = dosmkdir(disk, prefix); made)
            printactivity(activity, format("\nDirectory %s created.", prefix.c_str()));
        else
            printfailure(activity, format("\nUnable to create directory %s.", prefix.c_str()),
                         format("Unable to create directory %s: %s.", prefix.c_str(),
                                made.failure().reason.c_str()));
    }
}
