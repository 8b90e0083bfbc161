#include "check/check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "check/arealines.h"
#include "check/values.h"
#include "config/arealookup.h"
#include "config/configfile.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/version.h"

namespace {

// The check's output and what it found: problems that stop or break a run, and warnings.
struct Check {
    std::string text;
    bool runcanwork = true;
    bool warned = false;

    void line(const std::string &l) { text += l + "\n"; }
    void fatal(const std::string &l) {
        line(l);
        runcanwork = false;
    }
    void problem(const Problem &p) {
        std::string shown = p.linenumber == 0
                                ? format("  default: %s", p.text.c_str())
                                : format("  line %d: %s", p.linenumber, p.text.c_str());
        if (p.breaksrun)
            fatal(shown);
        else {
            line(shown);
            warned = true;
        }
    }
};

// A message of the configuration reader, without its leading line feed and filling blanks.
std::string plain(const std::string &message) {
    // For example "\nUnknown word   " becomes "Unknown word". A message of nothing but line feeds
    // gives an empty text, and so does one with only blanks after them, since npos + 1 is 0.
    std::size_t start = message.find_first_not_of('\n');
    if (start == std::string::npos)
        return "";
    std::string text = message.substr(start);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// " (line 4)" behind a problem of a path set on that line; nothing for a default.
std::string online(int linenumber) {
    return linenumber == 0 ? "" : format(" (line %d)", linenumber);
}

// What a run expects at a path: a directory, which may be missing; a file that must be there
// already; or a file that may be missing because the run creates it.
enum class Kind { directory, file, newfile };

// The host path a DOS path leads to and what a run would find there; an undefined drive, a
// missing file that a run needs or a directory it cannot write makes the run fail.
void showpath(Check &check, const std::string &label, const std::string &path, Kind kind,
              int linenumber) {
    std::optional<std::string> host = hostpath(path);
    std::string shown = format("  %-12s %s", label.c_str(), path.c_str());
    std::string where = online(linenumber);
    if (!host) {
        check.fatal(
            format("%s: drive %c: is not defined%s", shown.c_str(), path[0], where.c_str()));
        return;
    }
    shown += " -> " + *host;
    bool isdirectory = dosdirexists(path);
    bool exists = dosexists(path);
    // The run writes into a directory, and beside a list (its new version, then a rename).
    std::string directory = kind == Kind::directory ? path : dosdirectory(path);
    bool writable = doswritabledirectory(directory.empty() ? "." : directory);
    if (kind == Kind::directory && !isdirectory && exists)
        check.fatal(shown + ", is not a directory" + where);
    else if (kind != Kind::directory && isdirectory)
        check.fatal(shown + ", is a directory" + where);
    else if (kind == Kind::file && !exists)
        check.fatal(shown + ", cannot be found" + where);
    else if (kind != Kind::file && !writable)
        check.fatal(shown + (exists ? ", is not writable" : ", cannot be created") + where);
    else if (kind != Kind::file && !exists)
        check.line(shown + ", does not exist, will be created");
    else
        check.line(shown);
}

// Reads Garvelin.cfg as a run would, but on past faulty lines, and checks its values: every
// problem once, in the order of the lines.
bool readconfiguration(Check &check, Settings &settings, SettingLines &lines) {
    TextReader config;
    if (!config.open(CONFIG_FILE)) {
        check.fatal("Cannot find or open file Garvelin.cfg.");
        return false;
    }
    std::vector<Problem> problems;
    std::map<int, std::string> said; // what the reader said, by line
    readconfiglines(
        settings, config,
        [&](int linenumber, const std::string &message) {
            std::string &text = said[linenumber];
            text += (text.empty() ? "" : " ") + plain(message);
        },
        [&](int linenumber) {
            std::string text = said.contains(linenumber) ? said[linenumber] : "faulty line";
            if (text.back() == '.')
                text.pop_back();
            problems.push_back({linenumber, text + ": a run ends here."});
            said.erase(linenumber);
        },
        [&](int linenumber, int slot) { lines[slot] = linenumber; });
    // A message about a line that is not faulty: its value was not stored.
    for (const auto &[linenumber, text] : said)
        problems.push_back({linenumber, "warning: " + text + " The value is not taken.", false});
    finishsettings(settings);
    for (Problem &p : valueproblems(settings, lines))
        problems.push_back(std::move(p));
    std::stable_sort(problems.begin(), problems.end(), [](const Problem &a, const Problem &b) {
        return a.linenumber < b.linenumber;
    });
    check.line("Faults in Garvelin.cfg:");
    for (const Problem &p : problems)
        check.problem(p);
    if (problems.empty())
        check.line("  none");
    return true;
}

void showdirectories(Check &check, const Settings &settings, const SettingLines &lines) {
    check.line("\nDirectories:");
    for (int slot : {INBOUND, UNKNOWNAREA, TICKDEST, BADTICKS, DUPES, MESSAGEBASE})
        showpath(check, validkeywordname(slot), settings[slot], Kind::directory, lines[slot]);
    check.line("\nFiles:");
    showpath(check, "FILEAREADESC", settings[FILEAREADESC], Kind::file, lines[FILEAREADESC]);
    if (settings.on(LOG))
        showpath(check, "LOGFILE", settings[LOGFILE], Kind::newfile, lines[LOGFILE]);
    else
        check.line(format("  %-12s %s, not used (LOG N)", "LOGFILE", settings[LOGFILE].c_str()));
    // The lock, the journal, the reports and Garvelin.msgid are kept in the working directory.
    if (!doswritabledirectory("."))
        check.fatal("  The working directory is not writable.");
}

void showareas(Check &check, const Settings &settings) {
    Disk disk;
    AreaList areas(settings, disk);
    check.line(format("\nAreas in %s:", settings[FILEAREADESC].c_str()));
    std::optional<std::vector<ListedArea>> listed = listedareas(areas);
    if (!listed) {
        check.fatal(format("  Cannot find or open file %s.", settings[FILEAREADESC].c_str()));
        return;
    }
    std::vector<Problem> shadowed = shadowedareas(*listed);
    for (const ListedArea &line : *listed) {
        if (!line.area)
            check.line(format("  line %d: faulty line, area %s is treated as unknown",
                              line.linenumber, line.areaname.c_str()));
        else {
            check.line(
                format("  %s \"%s\"", line.areaname.c_str(), line.area->description.c_str()));
            showpath(check, "  directory", line.area->destination, Kind::directory,
                     line.linenumber);
            showpath(check, "  list", line.area->allfiles, Kind::newfile, line.linenumber);
        }
        for (const Problem &p : shadowed)
            if (p.linenumber == line.linenumber)
                check.problem(p);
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

const char *verdict(const Check &check) {
    if (!check.runcanwork)
        return "\nA run would fail.";
    if (check.warned)
        return "\nA run would work, but not as the warnings above say it is meant to.";
    return "\nA run could work.";
}

} // namespace

int checkconfiguration() {
    // Nothing is shown on the screen: the check writes plain text only.
    Settings settings;
    SettingLines lines{};
    Check check;
    check.line(format("%s: check of Garvelin.cfg, nothing is changed.\n", PROGRAM_ID));
    if (readconfiguration(check, settings, lines)) {
        showdirectories(check, settings, lines);
        showareas(check, settings);
        showtickchecks(check, settings);
        showlogsettings(check, settings);
    }
    check.line(verdict(check));
    std::fputs(check.text.c_str(), stdout);
    std::fflush(stdout);
    return check.runcanwork ? 0 : 1;
}
