#include "check/check.h"

#include <cstdio>
#include <optional>
#include <string>

#include "config/arealookup.h"
#include "config/configfile.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/version.h"

namespace {

// The check's output and whether it found anything that would stop or break a run.
struct Check {
    std::string text;
    bool runcanwork = true;

    void line(const std::string &l) { text += l + "\n"; }
    void fatal(const std::string &l) {
        line(l);
        runcanwork = false;
    }
};

// A message of the configuration reader, without its leading line feed and filling blanks.
std::string plain(const std::string &message) {
    std::size_t start = message.find_first_not_of('\n');
    if (start == std::string::npos)
        return "";
    std::string text = message.substr(start);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

enum class Kind { directory, file, newfile };

// The host path a DOS path leads to and what a run would find there; an undefined drive or a
// missing file that a run needs makes the run fail.
void showpath(Check &check, const std::string &label, const std::string &path, Kind kind) {
    std::optional<std::string> host = hostpath(path);
    std::string shown = format("  %-12s %s", label.c_str(), path.c_str());
    if (!host) {
        check.fatal(format("%s: drive %c: is not defined", shown.c_str(), path[0]));
        return;
    }
    shown += " -> " + *host;
    bool isdirectory = dosdirexists(path);
    if (kind == Kind::directory && !isdirectory && dosexists(path))
        check.fatal(shown + ", is not a directory");
    else if (kind == Kind::directory && !isdirectory)
        check.line(shown + ", does not exist, will be created");
    else if (kind != Kind::directory && isdirectory)
        check.fatal(shown + ", is a directory");
    else if (kind == Kind::file && !dosexists(path))
        check.fatal(shown + ", cannot be found");
    else if (kind == Kind::newfile && !dosexists(path))
        check.line(shown + ", does not exist, will be created");
    else
        check.line(shown);
}

// Reads Garvelin.cfg as a run would, but on past faulty lines, so that every fault is shown.
bool readconfiguration(Check &check, Settings &settings) {
    TextReader config;
    if (!config.open(CONFIG_FILE)) {
        check.fatal("Cannot find or open file Garvelin.cfg.");
        return false;
    }
    check.line("Faults in Garvelin.cfg:");
    bool anyfault = false;
    readconfiglines(
        settings, config,
        [&](int linenumber, const std::string &message) {
            check.line(format("  line %d: %s", linenumber, plain(message).c_str()));
            anyfault = true;
        },
        [&](int linenumber) {
            check.fatal(format("  line %d: faulty line, a run ends here", linenumber));
            anyfault = true;
        });
    if (!anyfault)
        check.line("  none");
    finishsettings(settings);
    return true;
}

void showdirectories(Check &check, const Settings &settings) {
    check.line("\nDirectories:");
    for (int slot : {INBOUND, UNKNOWNAREA, TICKDEST, BADTICKS, DUPES, MESSAGEBASE})
        showpath(check, validkeywordname(slot), settings[slot], Kind::directory);
    check.line("\nFiles:");
    showpath(check, "FILEAREADESC", settings[FILEAREADESC], Kind::file);
    showpath(check, "LOGFILE", settings[LOGFILE], Kind::newfile);
}

void showareas(Check &check, const Settings &settings) {
    AreaList areas(settings);
    check.line(format("\nAreas in %s:", settings[FILEAREADESC].c_str()));
    std::optional<std::vector<ListedArea>> listed = listedareas(areas);
    if (!listed) {
        check.fatal(format("  Cannot find or open file %s.", settings[FILEAREADESC].c_str()));
        return;
    }
    for (const ListedArea &line : *listed) {
        if (!line.area) {
            check.line(format("  line %d: faulty line, area %s is treated as unknown",
                              line.linenumber, line.areaname.c_str()));
            continue;
        }
        check.line(format("  %s \"%s\"", line.areaname.c_str(), line.area->description.c_str()));
        showpath(check, "  directory", line.area->destination, Kind::directory);
        showpath(check, "  list", line.area->allfiles, Kind::newfile);
    }
    if (listed->empty())
        check.line("  none");
}

void showtickchecks(Check &check, const Settings &settings) {
    check.line("\nChecks of arriving ticks:");
    for (int slot : {CHECKCRC, TICPASSWORD, HOLDMISSING, REPLACES, LDESC}) {
        const char *keyword = validkeywordname(slot);
        if (slot != TICPASSWORD) {
            check.line(format("  %-12s %s", keyword, settings[slot].c_str()));
            continue;
        }
        if (settings.ticpasswords.empty())
            check.line(format("  %-12s none", keyword));
        // A password is a secret: only that one is set is shown.
        for (const TicPassword &p : settings.ticpasswords)
            check.line(format("  %-12s %u:%u/%u.%u set", keyword, p.address.zone, p.address.net,
                              p.address.node, p.address.point));
    }
}

void showlogsettings(Check &check, const Settings &settings) {
    check.line("\nLogs:");
    for (int slot : {LOGSTYLE, SYSLOG})
        check.line(format("  %-12s %s", validkeywordname(slot), settings[slot].c_str()));
}

} // namespace

int checkconfiguration() {
    // Nothing is shown on the screen: the check writes plain text only.
    Settings settings;
    Check check;
    check.line(format("%s: check of Garvelin.cfg, nothing is changed.\n", PROGRAM_ID));
    if (readconfiguration(check, settings)) {
        showdirectories(check, settings);
        showareas(check, settings);
        showtickchecks(check, settings);
        showlogsettings(check, settings);
    }
    check.line(check.runcanwork ? "\nA run could work." : "\nA run would fail.");
    std::fputs(check.text.c_str(), stdout);
    std::fflush(stdout);
    return check.runcanwork ? 0 : 1;
}
