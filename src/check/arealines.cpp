#include "check/arealines.h"

#include "platform/asciicase.h"
#include "platform/format.h"

namespace {

bool beginswithignorecase(const std::string &name, const std::string &start) {
    return name.size() >= start.size() && equalsignorecase(name.substr(0, start.size()), start);
}

} // namespace

std::vector<Problem> shadowedareas(const std::vector<ListedArea> &listed) {
    std::vector<Problem> problems;
    for (std::size_t j = 0; j < listed.size(); ++j) {
        const ListedArea &later = listed[j];
        if (later.areaname.empty())
            continue; // an empty name matches no line
        for (std::size_t i = 0; i < j; ++i) {
            const ListedArea &earlier = listed[i];
            if (!beginswithignorecase(earlier.areaname, later.areaname))
                continue;
            if (equalsignorecase(earlier.areaname, later.areaname))
                problems.push_back({later.linenumber,
                                    format("warning: area %s is listed before, on line %d; this "
                                           "line is never used.",
                                           later.areaname.c_str(), earlier.linenumber),
                                    false});
            else
                problems.push_back(
                    {later.linenumber,
                     format("warning: the ticks of area %s go to area %s of line %d, whose name "
                            "begins with it; list %s before %s.",
                            later.areaname.c_str(), earlier.areaname.c_str(), earlier.linenumber,
                            later.areaname.c_str(), earlier.areaname.c_str()),
                     false});
            break;
        }
    }
    return problems;
}
