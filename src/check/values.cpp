#include "check/values.h"

#include <algorithm>

#include "config/configfile.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "platform/nodeaddress.h"

namespace {

constexpr std::size_t MOST_DIGITS = 9; // a count that fits every number the run makes of it

bool plainnumber(const std::string &value) {
    return !value.empty() && value.size() <= MOST_DIGITS &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<Problem> valueproblems(const Settings &settings, const SettingLines &lines) {
    std::vector<Problem> problems;
    for (int slot : {MAXNUMBER, HOLDMISSING, ROUNDS})
        if (!plainnumber(settings[slot]))
            problems.push_back(
                {lines[slot],
                 format("%s %s is not a number.", validkeywordname(slot), settings[slot].c_str())});
    if (!parsenodeaddress(settings[ADDRESS]))
        problems.push_back({lines[ADDRESS], format("ADDRESS %s is no address zone:net/node.point.",
                                                   settings[ADDRESS].c_str())});
    // A password is a secret: the file that holds it must not be open to every user.
    if (!settings.ticpasswords.empty() && dosreadablebyeveryone(CONFIG_FILE))
        problems.push_back({lines[TICPASSWORD],
                            "warning: Garvelin.cfg holds TIC passwords and every user may read "
                            "it (chmod o-r Garvelin.cfg).",
                            false});
    return problems;
}
