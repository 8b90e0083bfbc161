// Power cuts at every change of whole runs: a run is traced with strace, the disk states a cut
// may leave in a weak persistence model are made from its changes (every file write, sync and
// name change), and on each state Garvelin runs until it has nothing left to do. Then every
// arrived file must lie where an uninterrupted run puts it, once; every all-files list must hold
// what that run's list holds; every file must be announced as often as that run announces it;
// and no hidden temporary file may be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/crashstate.h"
#include "support/fschanges.h"
#include "support/pointsystem.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Data = CrashState::Data;

// The kinds of crash state made at each crash point.
enum class Variant {
    killed,       // everything of the prefix kept, as a kill leaves it
    unsyncedlost, // unsynced file data and unsynced name changes lost
    datalost,     // unsynced file data lost, every name change kept
    journallost,  // the journal's unsynced records lost (whole, and the last one torn)
    nameslost,    // unsynced name changes lost (all of them, and seeded random subsets)
    lateslost,    // unsynced name changes after the journal's last line on disk lost
    onelost,      // a single unsynced name change lost, file data as last synced
};

const char *variantname(Variant variant) {
    switch (variant) {
    case Variant::killed:
        return "killed";
    case Variant::unsyncedlost:
        return "unsynced data and names lost";
    case Variant::datalost:
        return "unsynced data lost, names kept";
    case Variant::journallost:
        return "journal's unsynced records lost";
    case Variant::nameslost:
        return "unsynced name changes lost";
    case Variant::lateslost:
        return "unsynced name changes after the journal's last line lost";
    case Variant::onelost:
        return "one unsynced name change lost, unsynced data lost";
    }
    return "";
}

// The second drive D: on another file system when /dev/shm is one, so that a move to it is a
// copy; a directory beside drive C's otherwise.
class SecondDrive {
  public:
    explicit SecondDrive(const std::string &drivec) {
        struct stat here, there;
        crossdevice = stat("/dev/shm", &there) == 0 && stat(drivec.c_str(), &here) == 0 &&
                      here.st_dev != there.st_dev;
        std::string base = crossdevice ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/garvelin-drive-d-XXXXXX";
        root = mkdtemp(pattern.data()) ? pattern : "";
        if (root.empty())
            throw std::runtime_error("mkdtemp failed");
    }
    ~SecondDrive() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    SecondDrive(const SecondDrive &) = delete;
    SecondDrive &operator=(const SecondDrive &) = delete;

    std::string root;
    bool crossdevice = false;
};

// A point system with an area on drive D and a prefilled all-files list shared by two areas.
const char AREAS[] =
    "NODEDIFF \"Nodelist differences\" C:\\Files\\Nodediff C:\\Files\\ALLFILES.LST\n"
    "FIDONEWS \"The FidoNews\" C:\\Files\\FidoNews C:\\Files\\ALLFILES.LST\n"
    "GAMES \"Games\" D:\\Games D:\\Games\\FILES.LST\n"
    "FILE_ID \"Local files\" C:\\Files\\Local C:\\Files\\LOCAL.LST\n";
const char OLD_LIST[] = "OLDDIFF.A99       12 Oct- 5-1996 Last year's diff\n"
                        "\n"
                        "Total amount of bytes : 12\n";

struct Scenario {
    const char *name;
    const char *settings;
    // Tick files and files of the inbound directory, name -> lines or bytes.
    std::vector<std::pair<std::string, std::string>> ticks, files;
    // How often an uninterrupted run announces each file (lines beginning with its name).
    std::map<std::string, int> announced;
};

const std::vector<Scenario> &scenarios() {
    static const std::vector<Scenario> all = {
        {"netmail: a dupe and a bad tick, two areas of one list, an area on drive D",
         "PKT N\n",
         {{"N1.TIC", "Area NODEDIFF\nFile NODEDIFF.A01\nDesc Weekly diff\n"},
          {"F1.TIC", "Area FIDONEWS\nFile FNEWS401.ZIP\nDesc The news\n"},
          {"G1.TIC", "Area GAMES\nFile DOOM.ZIP\nDesc Doom\n"},
          {"G2.TIC", "Area GAMES\nFile DOOM.ZIP\nDesc Doom again\n"},
          {"B1.TIC", "Area NODEDIFF\nFile GONE.ZIP\n"}},
         {{"NODEDIFF.A01", "nodelist diff"}, {"FNEWS401.ZIP", "fidonews"}, {"DOOM.ZIP", "doom"}},
         {{"NODEDIFF.A01", 1}, {"FNEWS401.ZIP", 1}, {"DOOM.ZIP", 2}, {"GONE.ZIP", 1}}},
        {"packet: FILE_ID listing, an unknown area, an area on drive D",
         "PKT Y\nFILE_ID Y\n",
         {{"N1.TIC", "Area NODEDIFF\nFile NODEDIFF.A01\nDesc Weekly diff\n"},
          {"G1.TIC", "Area GAMES\nFile DOOM.ZIP\nDesc Doom\n"},
          {"U1.TIC", "Area OTHER\nFile OTHER.ZIP\n"},
          {"FILE_ID.1", "README.TXT   Read me first\n"}},
         {{"NODEDIFF.A01", "nodelist diff"},
          {"DOOM.ZIP", "doom"},
          {"OTHER.ZIP", "other"},
          {"README.TXT", "read me"}},
         {{"NODEDIFF.A01", 1}, {"DOOM.ZIP", 1}, {"OTHER.ZIP", 1}, {"README.TXT", 1}}},
    };
    return all;
}

// What a finished tree holds, in the terms the checks compare.
struct Outcome {
    // Directory -> "name<TAB>bytes" of its files (GRVL tick files under one name: their number
    // depends on which names were free).
    std::map<std::string, std::multiset<std::string>> files;
    std::map<std::string, std::multiset<std::string>> lists; // all-files list -> its lines
    std::map<std::string, int> announced;                    // file -> lines beginning with it
    std::vector<std::string> hidden;                         // hidden names left
    bool setaside = false; // a journal with a line it could not use was set aside
};

bool endswith(const std::string &name, const std::string &end) {
    if (name.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), name.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// True for `head`, digits (`digits` of them, or any number when 0) and `tail`.
bool numbered(const std::string &name, const std::string &head, std::size_t digits,
              const std::string &tail) {
    if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    return (digits == 0 || number.size() == digits) &&
           number.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> textlines(const std::string &bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\r' || c == '\n' || c == '\0') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

class CrashSite {
  public:
    explicit CrashSite(const Scenario &s)
        : scenario(s), point(s.settings), drived(point.dir.path()),
          mapping('D', fs::path(drived.root)) {
        point.dir.write("FileEcho.cfg", crlf(AREAS));
        point.dir.write("Files/ALLFILES.LST", crlf(OLD_LIST));
        fs::create_directories(drived.root + "/Games");
        for (const auto &[name, lines] : scenario.ticks)
            point.tick("In/" + name, lines);
        for (const auto &[name, bytes] : scenario.files)
            point.file("In/" + name, bytes);
        // As an earlier run that ended cleanly left it: the run after a cut must know of the cut
        // all the same, to look for the hidden files it may have left.
        point.dir.write("Garvelin.lck", "Ended cleanly.\n");
        roots = {point.dir.path(), drived.root};
    }

    // Runs Garvelin under strace: the changes it makes, and the tree it leaves.
    void trace() {
        run.initial = readtree(roots);
        std::string output = point.dir.path() + ".trace";
        shelloutput("cd " + shellquote(point.dir.path()) +
                    " && strace -f -qq -y -xx -s 1000000 -e trace=" + STRACE_CHANGE_CALLS + " -o " +
                    shellquote(output) + " " + shellquote(GARVELIN_BINARY) +
                    " </dev/null >/dev/null 2>&1");
        std::ifstream in(output, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(output);
        FileTree tree = run.initial;
        std::string cwd = point.dir.path();
        run.changes = readchanges(text, tree, cwd, {cwd + "/Garvelin.log"});
        for (const FsChange &change : run.changes)
            if (change.path == cwd + "/" + JOURNAL || change.target == cwd + "/" + JOURNAL)
                run.journal.insert(change.file);
        clean = outcome();
    }

    // Puts the state on disk and runs Garvelin until it has nothing left to do: the problems
    // found then, one per line, "" for none.
    std::string check(const FileTree &state) {
        writetree(state, roots);
        std::string problems;
        for (int runs = 1;; ++runs) {
            ProgramResult result = rungarvelin(point.dir.path());
            if (result.exitcode != 0) {
                problems += "finish: a run after the cut ends with exit code " +
                            std::to_string(result.exitcode) + ": " + result.errors + "\n";
                break;
            }
            if (!unfinished().empty() && runs == 3) {
                problems += "finish: three runs after the cut leave " + unfinished() + "\n";
                break;
            }
            if (unfinished().empty())
                break;
        }
        Outcome found = outcome();
        setaside += found.setaside;
        return problems + compare(found);
    }

    std::string label(std::string text) const {
        for (auto [root, name] : {std::pair{roots[0], "C:"}, std::pair{roots[1], "D:"}})
            for (std::size_t at; (at = text.find(root)) != std::string::npos;)
                text.replace(at, root.size(), name);
        return text;
    }

    const Scenario &scenario;
    PointSystem point;
    SecondDrive drived;
    DriveMapping mapping;
    std::vector<std::string> roots;
    TracedRun run;
    Outcome clean;
    int setaside = 0; // states after which a journal was set aside

  private:
    static constexpr const char *JOURNAL = "Garvelin.jnl";

    // What is left for another run: the journal, tick files in the inbound directory.
    std::string unfinished() const {
        std::string left;
        if (point.dir.exists(JOURNAL))
            left += std::string(" ") + JOURNAL;
        for (const auto &entry : fs::directory_iterator(point.dir.host("In")))
            if (endswith(entry.path().filename().string(), ".tic"))
                left += " In/" + entry.path().filename().string();
        return left;
    }

    Outcome outcome() const {
        Outcome found;
        FileTree tree = readtree(roots);
        for (const auto &[path, entry] : tree.names) {
            std::string name = fs::path(path).filename().string();
            std::string directory = label(parentpath(path));
            if (entry.directory)
                continue;
            const std::string &bytes = tree.files[entry.file].bytes;
            if (name[0] == '.') {
                found.hidden.push_back(label(path));
            } else if (endswith(name, ".msg") || endswith(name, ".pkt")) {
                for (const std::string &line : textlines(bytes))
                    for (const auto &[file, count] : scenario.announced)
                        if (line.rfind(file + " ", 0) == 0)
                            ++found.announced[file];
            } else if (endswith(name, ".lst")) {
                std::vector<std::string> lines = textlines(bytes);
                found.lists[label(path)].insert(lines.begin(), lines.end());
            } else if (directory == "C:" && numbered(name, "Garvelin.jnl.", 0, "")) {
                found.setaside = true; // a torn last line is told about, not a fault
            } else if (path == roots[0] + "/Garvelin.msgid") {
                found.files[directory].insert(name); // its serial is the clock's
            } else if (path != roots[0] + "/Garvelin.log" && path != roots[0] + "/Garvelin.lck") {
                found.files[directory].insert(
                    (numbered(name, "GRVL", 4, ".TIC") ? "GRVL????.TIC" : name) + "\t" + bytes);
            }
        }
        return found;
    }

    // The problems of `found` against the uninterrupted run's outcome, one per line.
    std::string compare(const Outcome &found) const {
        std::string problems;
        auto difference = [](const std::multiset<std::string> &want,
                             const std::multiset<std::string> &have) {
            std::multiset<std::string> missing, extra;
            std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                                std::inserter(missing, missing.end()));
            std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                                std::inserter(extra, extra.end()));
            std::string text;
            for (const std::string &m : missing)
                text += " missing [" + m.substr(0, 60) + "]";
            for (const std::string &e : extra)
                text += " extra [" + e.substr(0, 60) + "]";
            return text;
        };
        std::set<std::string> directories;
        for (const auto *side : {&clean.files, &found.files})
            for (const auto &[directory, names] : *side)
                directories.insert(directory);
        for (const std::string &directory : directories) {
            auto want = clean.files.find(directory), have = found.files.find(directory);
            std::string text =
                difference(want == clean.files.end() ? std::multiset<std::string>{} : want->second,
                           have == found.files.end() ? std::multiset<std::string>{} : have->second);
            if (!text.empty())
                problems += "files in " + directory + ":" + text + "\n";
        }
        std::set<std::string> lists;
        for (const auto *side : {&clean.lists, &found.lists})
            for (const auto &[list, lines] : *side)
                lists.insert(list);
        for (const std::string &list : lists) {
            auto want = clean.lists.find(list), have = found.lists.find(list);
            std::string text =
                difference(want == clean.lists.end() ? std::multiset<std::string>{} : want->second,
                           have == found.lists.end() ? std::multiset<std::string>{} : have->second);
            if (!text.empty())
                problems += "list " + list + ":" + text + "\n";
        }
        for (const auto &[file, count] : scenario.announced) {
            auto have = found.announced.find(file);
            int times = have == found.announced.end() ? 0 : have->second;
            if (times != count)
                problems += "announced: " + file + " " + std::to_string(times) +
                            " times, an uninterrupted run " + std::to_string(count) + "\n";
        }
        for (const std::string &hidden : found.hidden)
            problems += "hidden file left: " + hidden + "\n";
        return problems;
    }
};

// The change after the last journal write of the prefix that is on disk when file data are
// `data` (kept: every write; synced: those before the journal's last sync), 0 for none.
std::size_t lastjournalwrite(const TracedRun &run, std::size_t prefix, Data data) {
    std::size_t after = 0, synced = 0;
    for (std::size_t i = 0; i < prefix; ++i) {
        const FsChange &change = run.changes[i];
        if (change.kind == FsChange::write && run.journal.count(change.file))
            after = i + 1;
        if ((change.kind == FsChange::syncfile && run.journal.count(change.file)) ||
            change.kind == FsChange::syncall)
            synced = after;
    }
    return data == Data::kept ? after : synced;
}

struct NamedState {
    std::string name;
    CrashState state;
};

// The crash states of `variants` at the crash point after the first `prefix` changes. The
// random subsets of lost name changes are drawn from a generator seeded by the crash point.
std::vector<NamedState> crashstates(const TracedRun &run, std::size_t prefix,
                                    const std::set<Variant> &variants) {
    std::vector<NamedState> states;
    std::vector<bool> unsynced = unsyncednames(run, prefix);
    std::vector<std::size_t> unsyncedat;
    for (std::size_t i = 0; i < prefix; ++i)
        if (unsynced[i])
            unsyncedat.push_back(i);
    auto add = [&](Variant variant, const std::string &name, std::vector<bool> lost, Data data) {
        if (variants.count(variant))
            states.push_back({name, CrashState{prefix, std::move(lost), data}});
    };
    add(Variant::killed, variantname(Variant::killed), {}, Data::kept);
    add(Variant::unsyncedlost, variantname(Variant::unsyncedlost), unsynced, Data::synced);
    add(Variant::datalost, variantname(Variant::datalost), {}, Data::synced);
    if (journalunsynced(run, prefix)) {
        add(Variant::journallost, variantname(Variant::journallost), {}, Data::journalsynced);
        add(Variant::journallost, "journal's unsynced records torn halfway", {}, Data::journaltorn);
    }
    if (unsyncedat.empty())
        return states;
    for (Data data : {Data::kept, Data::synced}) {
        std::vector<bool> late = unsynced;
        std::size_t after = lastjournalwrite(run, prefix, data);
        std::fill(late.begin(), late.begin() + static_cast<long>(after), false);
        if (std::find(late.begin(), late.end(), true) != late.end())
            add(Variant::lateslost,
                std::string(variantname(Variant::lateslost)) +
                    (data == Data::kept ? "" : ", unsynced data lost"),
                late, data);
    }
    add(Variant::nameslost, variantname(Variant::nameslost), unsynced, Data::kept);
    for (std::size_t i : unsyncedat) {
        std::vector<bool> one(prefix, false);
        one[i] = true;
        add(Variant::onelost,
            "unsynced name change #" + std::to_string(i + 1) + " lost, unsynced data lost", one,
            Data::synced);
    }
    if (unsyncedat.size() < 2)
        return states;
    std::mt19937 random(static_cast<unsigned>(prefix) * 7919u + 17u);
    for (int draw = 1; draw <= 4; ++draw) {
        std::vector<bool> lost(prefix, false);
        std::string which;
        for (std::size_t i : unsyncedat)
            if (random() % 2 == 0) {
                lost[i] = true;
                which += " #" + std::to_string(i + 1);
            }
        if (!which.empty())
            add(Variant::nameslost, "unsynced name changes" + which + " lost", lost, Data::kept);
    }
    return states;
}

// Every crash state of the variants over the whole run of every scenario, each distinct state
// checked once; a failure names the scenario, the crash point, the variant, the change made
// last and the invariants broken.
void checkcrashstates(const std::set<Variant> &variants, bool lostbeforejournal, int atleast) {
    if (!commandavailable("strace"))
        GTEST_SKIP() << "strace is not installed";
    int states = 0, distinct = 0, failed = 0, setaside = 0;
    // For a developer: CRASHSTATE_ONLY=2/45 checks only scenario 2 cut after change 45, and
    // CRASHSTATE_KEEP=dir keeps drive C of every failing state there, as the runs left it.
    const char *only = std::getenv("CRASHSTATE_ONLY");
    const char *keep = std::getenv("CRASHSTATE_KEEP");
    for (const Scenario &scenario : scenarios()) {
        CrashSite site(scenario);
        ASSERT_NO_THROW(site.trace()) << scenario.name;
        const TracedRun &run = site.run;
        if (!site.drived.crossdevice)
            std::cout << "No second file system at /dev/shm: drive D is on drive C's, so no "
                         "move is a copy.\n";
        // The uninterrupted run did what the scenario says.
        for (const auto &[file, count] : scenario.announced)
            ASSERT_EQ(site.clean.announced[file], count) << scenario.name << ": " << file;
        ASSERT_TRUE(site.clean.hidden.empty()) << scenario.name;
        ASSERT_EQ(site.clean.files["D:/Games"].count("DOOM.ZIP\tdoom"), 1u) << scenario.name;
        bool copied = std::any_of(run.changes.begin(), run.changes.end(), [&](const FsChange &c) {
            return c.kind == FsChange::create && c.path.rfind(site.drived.root + "/", 0) == 0;
        });
        ASSERT_EQ(copied, site.drived.crossdevice) << scenario.name;
        ASSERT_FALSE(run.journal.empty()) << scenario.name;
        ASSERT_GT(std::count_if(run.changes.begin(), run.changes.end(),
                                [](const FsChange &c) { return c.kind == FsChange::syncdir; }),
                  0)
            << scenario.name;

        std::map<std::string, std::string> checked; // state -> its problems
        for (std::size_t prefix = 0; prefix <= run.changes.size(); ++prefix) {
            if (only != nullptr &&
                std::to_string(&scenario - &scenarios()[0] + 1) + "/" + std::to_string(prefix) !=
                    only)
                continue;
            for (const NamedState &named : crashstates(run, prefix, variants)) {
                auto [lostchange, journalwrite] = lostbeforejournalline(run, named.state);
                if ((journalwrite != 0) != lostbeforejournal)
                    continue;
                ++states;
                FileTree tree = crashtree(run, named.state);
                std::string key = fingerprint(tree);
                auto known = checked.find(key);
                if (known == checked.end()) {
                    ++distinct;
                    known = checked.emplace(key, site.check(tree)).first;
                }
                if (known->second.empty())
                    continue;
                ++failed;
                std::string last = prefix == 0 ? "(none: cut before the first change)"
                                               : run.changes[prefix - 1].call;
                std::string next = prefix == run.changes.size() ? "(none: the run had ended)"
                                                                : run.changes[prefix].call;
                std::string lost;
                for (std::size_t i = 0; i < named.state.namelost.size(); ++i)
                    if (named.state.namelost[i])
                        lost +=
                            "\n  #" + std::to_string(i + 1) + " " + site.label(run.changes[i].call);
                if (keep)
                    fs::copy(site.point.dir.path(),
                             std::string(keep) + "/" + std::to_string(failed),
                             fs::copy_options::recursive);
                ADD_FAILURE() << "scenario: " << scenario.name << "\ncrash point: after change "
                              << prefix << " of " << run.changes.size()
                              << "\nvariant: " << named.name
                              << "\nlast change: " << site.label(last)
                              << "\nnext change: " << site.label(next)
                              << (lost.empty() ? "" : "\nname changes lost:" + lost)
                              << (journalwrite == 0
                                      ? ""
                                      : "\njournal line on disk after lost change #" +
                                            std::to_string(lostchange + 1) + ": #" +
                                            std::to_string(journalwrite + 1) + " " +
                                            site.label(run.changes[journalwrite].call))
                              << "\n"
                              << known->second;
            }
        }
        setaside += site.setaside;
    }
    std::cout << states << " crash states, " << distinct << " distinct, " << failed << " failing; "
              << setaside << " of them left a journal set aside\n";
    if (only == nullptr) {
        EXPECT_GE(distinct, atleast);
    }
}

} // namespace

// What a kill leaves, and unsynced file data lost whether or not the name changes are kept.
TEST(CrashStates, KilledOrUnsyncedDataLostAtEveryChange) {
    checkcrashstates({Variant::killed, Variant::datalost, Variant::journallost}, false, 200);
}

// Unsynced name changes lost, where no journal line written after a lost change is on disk.
TEST(CrashStates, UnsyncedNameChangesLostAtEveryChange) {
    checkcrashstates(
        {Variant::unsyncedlost, Variant::nameslost, Variant::lateslost, Variant::onelost}, false,
        100);
}

// Unsynced name changes lost where a journal line written after them is on the disk: a mark
// (a tick's values, its moved mark) is written only once the changes before it are synced.
TEST(CrashStates, NameChangesLostBeforeTheJournalLinesAfterThem) {
    checkcrashstates({Variant::unsyncedlost, Variant::nameslost, Variant::onelost}, true, 100);
}
