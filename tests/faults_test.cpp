// Whole runs under real faults. strace makes one system call of a representative run fail
// (ENOSPC, EIO, EXDEV) or kills the program as it enters one: a kill at every call that changes
// a file (a kill anywhere else leaves the files as a kill at the next such call does) and at
// every 20th other call; a failure of every call that changes a file, with each of its errors,
// and of up to 40 calls of each other kind (reads, listings, status queries) spread over the run.
// The calls are counted in a trace of a clean run. After the faulted run, and again after a clean
// second run: every file that arrived exists exactly once, complete, in the inbound, pending, tick,
// dupe, bad or an area directory; every all-files list is the old one or the complete new one;
// every visible message and packet is complete; and after the second run no hidden temporary file
// is left anywhere and, after a kill, no MSGID stands in two announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "support/pointsystem.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string readfile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Dates a file or directory 5 October 1996, 12:00 local time: dates must not differ between
// runs, and the directories look as they do when mail came in a while before the run.
void olddate(const fs::path &path) {
    std::tm date{};
    date.tm_year = 96;
    date.tm_mon = 9;
    date.tm_mday = 5;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&date);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void writefile(const fs::path &root, const std::string &relative, const std::string &bytes) {
    fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// ---------------------------------------------------------------------------------------------
// The point system: a known file replacing an older one in its area, a dupe, an unknown area, a
// tick without its file, a file without area, a FILE_ID listing, a file waiting in the pending
// directory whose area is listed now; two all-files lists exist and two are new.

// How the run announces, and where the file areas lie.
struct Variant {
    const char *name;
    bool packet;     // one mail packet instead of stored messages
    bool otherdrive; // areas and tick directory on drive D: every move there is a copy
};

void PrintTo(const Variant &variant, std::ostream *out) {
    *out << variant.name;
}

const Variant VARIANTS[] = {
    {"StoredMessages", false, false},
    {"Packet", true, false},
    {"AreasOnOtherDrive", false, true},
};

std::string pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

const std::string BOX_TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\r\n";
const std::string BOX_BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\r\n";

std::string oldlist(const std::string &path, const std::string &area, const std::string &dir,
                    const std::string &description, const std::string &entry, int total) {
    std::string directory = "Directory " + dir + " \xB3";
    return "; " + path + " created by Garvelin v1.00.\r\n; Kept up to date by Garvelin v1.00.\r\n" +
           BOX_TOP + "\xB3 Area " + area + std::string(16 - area.size(), ' ') +
           std::string(56 - directory.size(), ' ') + directory + "\r\n\xB3 Desc : " + description +
           std::string(67 - description.size(), ' ') + " \xB3\r\n" + BOX_BOTTOM + entry +
           "\r\n\r\nTotal amount of bytes : " + std::to_string(total) + "\r\n";
}

struct Arrival {
    std::string path; // where it arrives, below the point system's root
    std::string bytes;
};

// The tick file that the FILE_ID listing becomes.
const std::string GRVL_TICK =
    crlf("Area FILE_ID\nFile README.TXT  \nOrigin 2:280/1234.5\nDesc Read me first\n");

// Everything about the point system of one variant. Paths are below the root (drive C);
// drive D is its subdirectory "D".
struct Scenario {
    explicit Scenario(const Variant &v) : variant(v) {
        std::string dosfiles = v.otherdrive ? "D:\\Files" : "C:\\Files";
        files = v.otherdrive ? "D/Files" : "Files";
        tick = v.otherdrive ? "D/Tick" : "Tick";
        settings = crlf("SYSOP \"Ann Example\"\n"
                        "ADDRESS 2:280/1234.5\n"
                        "ORIGIN \"Example Point\"\n"
                        "INBOUND C:\\In\n"
                        "UNKNOWNAREA C:\\Pending\n"
                        "TICKDEST " +
                        std::string(v.otherdrive ? "D" : "C") +
                        ":\\Tick\n"
                        "BADTICKS C:\\Bad\n"
                        "DUPES C:\\Dupes\n"
                        "MESSAGEBASE C:\\Mail\n"
                        "FILEAREADESC C:\\FileEcho.cfg\n"
                        "LOG Y\n"
                        "LOGFILE C:\\Garvelin.log\n"
                        "DELETETICK N\n"
                        "FILE_ID Y\n" +
                        (v.packet ? "PKT Y\n" : "PKT N\n"));
        auto area = [&](const std::string &name, const std::string &description,
                        const std::string &dir, const std::string &list) {
            return name + " \"" + description + "\" " + dosfiles + "\\" + dir + " " + dosfiles +
                   "\\" + list + "\n";
        };
        areas = crlf(area("NODEDIFF", "Nodelist differences", "Nodediff", "NODEDIFF.LST") +
                     area("FIDONEWS", "The FidoNews", "FidoNews", "FIDONEWS.LST") +
                     area("FILE_ID", "Local files", "Local", "LOCAL.LST") +
                     area("UTILS", "Utilities", "Utils", "UTILS.LST"));
        arrivals = {
            {"In/ND000001.TIC", crlf("Area NODEDIFF\nFile NODEDIFF.A12\nOrigin 2:280/1\n"
                                     "Desc Weekly nodelist diff\nPath 2:280/1\n")},
            {"In/NODEDIFF.A12", pattern(150000, 'n')}, // more than two copy buffers
            {"In/FN000001.TIC", crlf("Area FIDONEWS\nFile FNEWS401.ZIP\nDesc FidoNews 40:1\n")},
            {"In/FN000002.TIC", crlf("Area FIDONEWS\nFile FNEWS401.ZIP\nDesc FidoNews again\n")},
            {"In/FNEWS401.ZIP", pattern(3000, 'f')},
            {"In/GM000001.TIC", crlf("Area GAMES\nFile DOOM.ZIP\nOrigin 2:280/3\nDesc Doom fix\n")},
            {"In/DOOM.ZIP", pattern(900, 'd')},
            {"In/BD000001.TIC", crlf("Area NODEDIFF\nFile MISSING.ZIP\n")},
            {"In/BD000002.TIC", crlf("File ORPHAN.ZIP\nDesc No area\n")},
            {"In/ORPHAN.ZIP", pattern(70, 'o')},
            {"In/FILE_ID.LST", crlf("README.TXT   Read me first\n")},
            {"In/README.TXT", "read me"},
            {"Pending/UT000001.TIC", crlf("Area UTILS\nFile UTIL.ZIP\nDesc A utility\n")},
            {"Pending/UTIL.ZIP", pattern(5000, 'u')},
        };
        previous = {
            {files + "/Nodediff/NODEDIFF.A12", "last week's diff"},
            {files + "/NODEDIFF.LST",
             oldlist(dosfiles + "\\NODEDIFF.LST", "NODEDIFF", dosfiles + "\\Nodediff\\",
                     "Nodelist differences", "NODEDIFF.A05      16 Oct- 5-1996 Old diff", 16)},
            {files + "/UTILS.LST",
             oldlist(dosfiles + "\\UTILS.LST", "UTILS", dosfiles + "\\Utils\\", "Utilities",
                     "OLDUTIL.ZIP       99 Oct- 5-1996 An old utility", 99)},
        };
        for (auto [list, file] : {std::pair{"NODEDIFF.LST", "NODEDIFF.A12"},
                                  {"FIDONEWS.LST", "FNEWS401.ZIP"},
                                  {"LOCAL.LST", "README.TXT"},
                                  {"UTILS.LST", "UTIL.ZIP"}}) {
            lists.push_back(files + "/" + list);
            listed[files + "/" + list] = file;
        }
        filedirectories = {"In", "Pending", tick, "Dupes", "Bad"};
        for (const char *dir : {"Nodediff", "FidoNews", "Local", "Utils"})
            filedirectories.push_back(files + "/" + dir);
    }

    void build(const fs::path &root) const {
        writefile(root, "Garvelin.cfg", settings);
        writefile(root, "FileEcho.cfg", areas);
        for (const Arrival &file : arrivals)
            writefile(root, file.path, file.bytes);
        for (const auto &[path, bytes] : previous)
            writefile(root, path, bytes);
        fs::create_directories(root / "Mail");
        fs::create_directories(root / "D");
        olddate(root);
        for (const auto &entry : fs::recursive_directory_iterator(root))
            olddate(entry.path());
    }

    std::vector<std::string> environment(const fs::path &root) const {
        return {"GARVELIN_DRIVE_C=" + root.string(), "GARVELIN_DRIVE_D=" + (root / "D").string(),
                "PATH=/usr/bin:/bin"};
    }

    Variant variant;
    std::string files, tick, settings, areas;
    std::vector<Arrival> arrivals;
    std::map<std::string, std::string> previous; // there before the run; may stay or be replaced
    std::vector<std::string> lists;
    std::map<std::string, std::string> listed; // list -> the file entered in it
    std::vector<std::string> filedirectories;
};

// ---------------------------------------------------------------------------------------------
// Completeness of what the run writes.

bool endswith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string TEAR_LINE = "--- Garvelin v1.00\r";
constexpr std::size_t MESSAGE_HEADER = 190;
constexpr std::size_t PACKET_HEADER = 58;

// A stored message: its header, one text with the tear line, its zero byte as the last byte.
bool completemessage(const std::string &bytes) {
    if (bytes.size() <= MESSAGE_HEADER || bytes.compare(0, 15, "Garvelin v1.00\0"s) != 0)
        return false;
    std::string text = bytes.substr(MESSAGE_HEADER);
    return text.find('\0') == text.size() - 1 && text.find(TEAR_LINE) != std::string::npos &&
           endswith(text, "\r"s + '\0');
}

// Reads a zero-ended text at `at`; false when there is no zero.
bool zeroended(const std::string &bytes, std::size_t &at, std::string &text) {
    std::size_t zero = bytes.find('\0', at);
    if (zero == std::string::npos)
        return false;
    text = bytes.substr(at, zero - at);
    at = zero + 1;
    return true;
}

// A packet: its header, whole packed messages, and the end mark as its last two bytes.
bool completepacket(const std::string &bytes) {
    if (bytes.size() < PACKET_HEADER + 2 || bytes.compare(54, 4, "XPKT") != 0)
        return false;
    std::size_t at = PACKET_HEADER;
    while (at + 2 <= bytes.size()) {
        if (bytes.compare(at, 2, "\0\0"s) == 0)
            return at + 2 == bytes.size();
        if (bytes.compare(at, 2, "\x02\0"s) != 0)
            return false;
        at += 14;
        std::string text;
        for (int field = 0; field < 5; ++field)
            if (at > bytes.size() || !zeroended(bytes, at, text))
                return false;
        if (text.find(TEAR_LINE) == std::string::npos || !endswith(text, "\r"))
            return false;
    }
    return false;
}

bool hidden(const fs::path &path) {
    return path.filename().string()[0] == '.';
}

std::vector<std::string> dostextlines(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// True when `list` is the clean run's list with the file's entry written from other values, as
// a fault can make it (a failed move gives the size -1, an unreadable tick file no description,
// another tick of the same file its own): the same bytes but for the entry's figures and
// description, and a total that matches the entry's size.
bool cleanbutentry(const std::string &list, const std::string &clean, const std::string &name) {
    const std::string TOTAL = "Total amount of bytes : ";
    constexpr std::size_t SIZE_AT = 12, SIZE_COLUMNS = 8;
    std::string key = name + std::string(12 - name.size(), ' ');
    std::vector<std::string> a = dostextlines(list), b = dostextlines(clean);
    long long sizea = 0, sizeb = 0;
    std::size_t i = 0, j = 0;
    auto continuation = [](const std::string &line) {
        return line.size() > 33 && line.find_first_not_of(' ') == 33;
    };
    while (i < a.size() && j < b.size()) {
        if (a[i].rfind(key, 0) == 0 && b[j].rfind(key, 0) == 0) {
            sizea = std::atoll(a[i].substr(SIZE_AT, SIZE_COLUMNS).c_str());
            sizeb = std::atoll(b[j].substr(SIZE_AT, SIZE_COLUMNS).c_str());
            for (++i; i < a.size() && continuation(a[i]);)
                ++i;
            for (++j; j < b.size() && continuation(b[j]);)
                ++j;
        } else if (a[i].rfind(TOTAL, 0) == 0 && b[j].rfind(TOTAL, 0) == 0) {
            long long totala = std::atoll(a[i++].c_str() + TOTAL.size());
            long long totalb = std::atoll(b[j++].c_str() + TOTAL.size());
            if (totala - sizea != totalb - sizeb)
                return false;
        } else if (a[i++] != b[j++]) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

// The texts of the announcements in the point system: stored messages and packed messages.
std::vector<std::string> announcementtexts(const fs::path &root) {
    std::vector<std::string> texts;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path &path = it->path();
        if (hidden(path) || !it->is_regular_file())
            continue;
        std::string bytes = readfile(path);
        if (endswith(path.string(), ".msg") && completemessage(bytes)) {
            texts.push_back(bytes.substr(MESSAGE_HEADER));
        } else if (endswith(path.string(), ".pkt") && completepacket(bytes)) {
            for (std::size_t at = PACKET_HEADER; bytes.compare(at, 2, "\0\0"s) != 0;) {
                at += 14;
                std::string text;
                for (int field = 0; field < 5; ++field)
                    zeroended(bytes, at, text);
                texts.push_back(text);
            }
        }
    }
    return texts;
}

// How often each entry is announced: "file NAME" for the first line of a file entry (its name,
// then its size in columns 13 to 20), "tick NAME" for the tick file line of a dupe or bad entry.
std::map<std::string, int> announcedentries(const fs::path &root) {
    const std::string TICK_LINE = "Tick file           : ";
    std::map<std::string, int> counts;
    for (const std::string &text : announcementtexts(root)) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line, '\r');) {
            line.erase(line.find_last_not_of(' ') + 1);
            if (line.rfind(TICK_LINE, 0) == 0) {
                ++counts["tick " + line.substr(TICK_LINE.size())];
                continue;
            }
            std::string size = line.size() > 20 ? line.substr(12, 8) : "";
            std::size_t number = size.find_first_not_of(' ');
            if (number != std::string::npos && size[number] == '-')
                ++number;
            if (number < size.size() &&
                size.find_first_not_of("0123456789", number) == std::string::npos)
                ++counts["file " + line.substr(0, line.find(' '))];
        }
    }
    return counts;
}

// The names in every directory that files go to, as one text per directory.
std::map<std::string, std::string> filedirectorynames(const fs::path &root,
                                                      const Scenario &scenario);

struct Reference {
    std::map<std::string, std::string> lists;       // as a clean run leaves them
    std::map<std::string, int> announced;           // how often each entry is announced
    std::map<std::string, std::string> directories; // the names in each directory for files
};

// Everything that is wrong in the point system. With `interruptedcopy` (a kill or a failed
// removal while files are copied between drives) a file may be there twice: a copy between
// drives cannot be one atomic step, and a kill between the rename of the complete copy and the
// removal of the source, or a failed removal, leaves both. Nothing is lost: the next run moves
// a data file again; its tick file, whose data file has gone, then goes to the bad directory.
std::vector<std::string> problems(const fs::path &root, const Scenario &scenario,
                                  const Reference &reference, bool interruptedcopy = false) {
    std::vector<std::string> found;
    auto problem = [&found](const std::string &text) { found.push_back(text); };
    auto listed = [](const std::vector<std::string> &names, const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::map<std::string, std::vector<std::string>> copies; // arrival -> where complete copies are
    bool listingconverted = false;

    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path &path = it->path();
        if (hidden(path) || it->is_symlink() || !it->is_regular_file())
            continue;
        std::string relative = fs::relative(path, root).string();
        std::string directory = fs::path(relative).parent_path().string();
        std::string name = path.filename().string();
        std::string bytes = readfile(path);
        auto old = scenario.previous.find(relative);
        bool unchanged = old != scenario.previous.end() && old->second == bytes;
        if (directory.empty()) {
            // Configuration, log, lock and report files of the current directory.
        } else if (listed(scenario.lists, relative)) {
            if (!unchanged && bytes != reference.lists.at(relative) &&
                !cleanbutentry(bytes, reference.lists.at(relative), scenario.listed.at(relative)))
                problem(relative + " is neither the old nor the new list");
        } else if (directory == "Mail" && endswith(name, ".msg")) {
            if (scenario.variant.packet || !completemessage(bytes))
                problem(relative + " is not a complete message");
        } else if (directory == "In" && endswith(name, ".pkt")) {
            if (!scenario.variant.packet || !completepacket(bytes))
                problem(relative + " is not a complete packet");
        } else if (unchanged) {
        } else if (!listed(scenario.filedirectories, directory)) {
            problem(relative + " is in no directory for files");
        } else if (name.rfind("GRVL", 0) == 0) {
            listingconverted = true;
            if (bytes != GRVL_TICK)
                problem(relative + " is not the complete tick file of the listing");
        } else {
            bool known = false;
            for (const Arrival &file : scenario.arrivals)
                if (fs::path(file.path).filename() == name) {
                    known = true;
                    if (bytes == file.bytes)
                        copies[file.path].push_back(relative);
                    else
                        problem(relative + " is damaged (" + std::to_string(bytes.size()) + " of " +
                                std::to_string(file.bytes.size()) + " bytes)");
                }
            if (!known)
                problem(relative + " should not be there");
        }
    }
    for (const Arrival &file : scenario.arrivals) {
        const std::vector<std::string> &at = copies[file.path];
        bool mayhavegone = file.path == "In/FILE_ID.LST" && listingconverted;
        bool leftbycopy = interruptedcopy && at.size() == 2 &&
                          (listed(at, file.path) ||
                           (endswith(file.path, ".TIC") &&
                            (at[0].rfind("Bad/", 0) == 0 || at[1].rfind("Bad/", 0) == 0)));
        if (at.size() > 1 ? !leftbycopy : at.empty() && !mayhavegone)
            problem(file.path + " exists " + std::to_string(at.size()) + " times");
    }
    return found;
}

std::vector<std::string> hiddenfiles(const fs::path &root) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        if (hidden(it->path()))
            names.push_back(fs::relative(it->path(), root).string());
    return names;
}

// ---------------------------------------------------------------------------------------------
// The fault points, from a trace of a clean run.

std::string strace() {
    static const std::string path = programpath("strace");
    return path;
}

// One system call of the run to fault: the `occurrence`-th call of `name` (strace counts the
// calls of each system call apart), and what to do there ("signal=KILL", "error=EIO", ...).
struct FaultPoint {
    std::string name;
    int occurrence;
    std::string action;
    bool changesfiles = false; // the call writes, creates, renames or removes
    std::string text() const {
        return "inject=" + name + ":" + action + ":when=" + std::to_string(occurrence);
    }
};

struct TracedCall {
    std::string name;
    int occurrence;
    bool changesfiles; // writes, creates, renames, removes, dates, or closes a written file
};

const std::vector<std::string> CHANGING_CALLS = {
    "write",     "pwrite64", "writev",    "rename", "renameat", "renameat2", "link",
    "linkat",    "unlink",   "unlinkat",  "mkdir",  "mkdirat",  "rmdir",     "utimensat",
    "ftruncate", "fsync",    "fdatasync", "flock",  "symlink"};

// The calls of a run from the start of main on (the program's first own call sets SIGXFSZ to
// be ignored; what comes before is the loader's and the C library's), read from strace's trace.
std::vector<TracedCall> parsetrace(const std::string &trace) {
    std::vector<TracedCall> calls;
    std::map<std::string, int> seen;
    std::set<std::string> writtenfds;
    bool inmain = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::size_t start = line.find_first_not_of("0123456789 ");
        std::size_t open = line.find('(', start);
        if (start == std::string::npos || open == std::string::npos || line[start] == '+' ||
            line[start] == '-' || line[start] == '<')
            continue;
        std::string name = line.substr(start, open - start);
        int occurrence = ++seen[name];
        if (!inmain) {
            inmain = name == "rt_sigaction" && line.find("SIGXFSZ") != std::string::npos;
            continue;
        }
        std::size_t equals = line.rfind("= ");
        std::string result = equals == std::string::npos ? "" : line.substr(equals + 2);
        result = result.substr(0, result.find(' '));
        bool changes =
            std::find(CHANGING_CALLS.begin(), CHANGING_CALLS.end(), name) != CHANGING_CALLS.end();
        if (name == "openat" && line.find("O_RDONLY") == std::string::npos) {
            changes = true;
            writtenfds.insert(result);
        }
        if (name == "close") {
            std::string fd = line.substr(open + 1, line.find(')', open) - open - 1);
            changes = writtenfds.erase(fd) > 0;
        }
        calls.push_back({name, occurrence, changes});
    }
    return calls;
}

std::vector<TracedCall> tracerun(const fs::path &base, const Scenario &scenario) {
    fs::path root = base / "wtr" / "point";
    scenario.build(root);
    fs::path trace = base / "trace.txt";
    runprocess({strace(), "-f", "-qq", "-o", trace.string(), GARVELIN_BINARY}, root,
               scenario.environment(root), (base / "traced.out").string());
    fs::remove_all(root);
    return parsetrace(readfile(trace));
}

// A kill at a call that changes no file leaves the files as a kill at the next call that does,
// so every such call is a kill point; of the others every KILL_STRIDE-th is tried as well.
constexpr int KILL_STRIDE = 20;

std::vector<FaultPoint> killpoints(const std::vector<TracedCall> &calls) {
    std::vector<FaultPoint> points;
    int ordinary = 0;
    for (const TracedCall &call : calls)
        if (call.changesfiles || ordinary++ % KILL_STRIDE == 0)
            points.push_back({call.name, call.occurrence, "signal=KILL", call.changesfiles});
    return points;
}

// The errors that a call of this kind is made to fail with.
std::vector<std::string> errorsfor(const std::string &name) {
    static const std::map<std::string, std::vector<std::string>> table = {
        {"write", {"ENOSPC", "EIO"}},
        {"rename", {"EXDEV", "EIO"}},
        {"renameat2", {"EXDEV", "EIO"}},
        {"link", {"EXDEV", "EIO"}},
        {"linkat", {"ENOSPC", "EIO"}},
        {"openat", {"ENOSPC", "EIO"}},
        {"mkdir", {"ENOSPC"}},
        {"read", {"EIO"}},
        {"close", {"EIO"}},
        {"unlink", {"EIO"}},
        {"unlinkat", {"EIO"}},
        {"utimensat", {"EIO"}},
        {"getdents64", {"EIO"}},
        {"fstat", {"EIO"}},
        {"newfstatat", {"EIO"}},
        {"statx", {"EIO"}},
        {"lseek", {"EIO"}},
        {"flock", {"EIO"}},
        {"statfs", {"EIO"}},
    };
    auto found = table.find(name);
    return found == table.end() ? std::vector<std::string>() : found->second;
}

// Every call that changes files fails with each of its errors; of the other calls (reads,
// directory listings, status queries) at most ERROR_SAMPLES of each kind, spread over the run.
constexpr int ERROR_SAMPLES = 40;

std::vector<FaultPoint> errorpoints(const std::vector<TracedCall> &calls) {
    std::map<std::string, int> ordinary;
    for (const TracedCall &call : calls)
        if (!call.changesfiles)
            ++ordinary[call.name];
    std::map<std::string, int> taken;
    std::vector<FaultPoint> points;
    for (const TracedCall &call : calls) {
        int stride = (ordinary[call.name] + ERROR_SAMPLES - 1) / ERROR_SAMPLES;
        if (!call.changesfiles && taken[call.name]++ % std::max(stride, 1) != 0)
            continue;
        for (const std::string &error : errorsfor(call.name))
            points.push_back({call.name, call.occurrence, "error=" + error, call.changesfiles});
    }
    return points;
}

// The MSGID lines that stand in more than one announcement among the visible stored messages
// and packets.
std::vector<std::string> repeatedmsgids(const fs::path &root) {
    std::map<std::string, int> seen;
    std::vector<std::string> repeated;
    for (const char *directory : {"Mail", "In"}) {
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(root / directory, error)) {
            std::string extension = entry.path().extension().string();
            if (hidden(entry.path()) || (extension != ".msg" && extension != ".pkt"))
                continue;
            std::string bytes = readfile(entry.path());
            for (std::size_t at = bytes.find("\x01MSGID: "); at != std::string::npos;
                 at = bytes.find("\x01MSGID: ", at + 1)) {
                std::string line = bytes.substr(at + 1, bytes.find('\r', at) - at - 1);
                if (++seen[line] == 2)
                    repeated.push_back(line);
            }
        }
    }
    return repeated;
}

// ---------------------------------------------------------------------------------------------
// The faulted run and the clean second run on a fresh point system, with every check.

struct Outcome {
    std::string point;
    std::vector<std::string> problems;
    bool leftbehind = false; // the faulted run left hidden temporary files
};

// The records after the runs that follow a fault: every list is the clean run's, byte for
// byte; every entry is announced as often as in the clean run (once); every file lies where the
// clean run puts it, so no tick went to the bad directory because its file had already been
// filed; no journal is left.
// Checked after kills and after failed calls that change files. Not after a failed read or
// look-up, which is no interruption (a tick that cannot be read is handled as the run sees it,
// for example as a bad tick), nor after a failed openat: a number names an openat that may
// have been a read.
std::vector<std::string> recordproblems(const fs::path &root, const Scenario &scenario,
                                        const Reference &reference, const FaultPoint &point) {
    std::vector<std::string> found;
    if (fs::exists(root / "Garvelin.jnl"))
        found.push_back("the journal is left, holding:\n" + readfile(root / "Garvelin.jnl"));
    if (point.action != "signal=KILL" && (!point.changesfiles || point.name == "openat"))
        return found;
    std::map<std::string, int> announced = announcedentries(root);
    for (const auto &[entry, count] : reference.announced)
        if (announced[entry] != count)
            found.push_back(entry + " is announced " + std::to_string(announced[entry]) + " times");
    for (const std::string &list : scenario.lists)
        if (readfile(root / list) != reference.lists.at(list))
            found.push_back(list + " differs from the clean run's");
    for (const auto &[directory, names] : filedirectorynames(root, scenario))
        if (names != reference.directories.at(directory))
            found.push_back(directory + " holds " + names + " instead of " +
                            reference.directories.at(directory));
    return found;
}

Outcome tryfault(const fs::path &base, const FaultPoint &point, const Scenario &scenario,
                 const Reference &reference) {
    Outcome outcome{point.text(), {}};
    fs::path root = base / "point";
    fs::remove_all(root);
    scenario.build(root);
    runprocess({strace(), "-f", "-qq", "-o", "/dev/null", "-e", point.text(), GARVELIN_BINARY},
               root, scenario.environment(root), (base / "first.out").string());
    // A source that cannot be removed after its copy stays where it was, as does one whose
    // removal a kill prevents.
    bool interruptedcopy =
        scenario.variant.otherdrive && (point.action == "signal=KILL" || point.name == "unlink");
    for (const std::string &p : problems(root, scenario, reference, interruptedcopy))
        outcome.problems.push_back("after the faulted run: " + p);

    std::vector<std::string> left = hiddenfiles(root);
    outcome.leftbehind = !left.empty();
    int status = runprocess({GARVELIN_BINARY}, root, scenario.environment(root),
                            (base / "second.out").string());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        outcome.problems.push_back("the second run did not end with exit code 0");
    for (const std::string &p : problems(root, scenario, reference, interruptedcopy))
        outcome.problems.push_back("after the second run: " + p);
    for (const std::string &name : hiddenfiles(root))
        outcome.problems.push_back("after the second run: hidden " + name + " is left");
    for (const std::string &p : recordproblems(root, scenario, reference, point))
        outcome.problems.push_back("after the second run: " + p);
    // The last serial is kept before an announcement is published, so a kill never lets the
    // next run hand it out again.
    if (point.action == "signal=KILL")
        for (const std::string &msgid : repeatedmsgids(root))
            outcome.problems.push_back("after the second run: " + msgid + " is given out twice");
    std::string second = readfile(base / "second.out");
    for (const std::string &name : left)
        if (second.find("\nRemoved unfinished file ") == std::string::npos ||
            second.find(fs::path(name).filename().string() + ".") == std::string::npos)
            outcome.problems.push_back("the second run did not show removing " + name);
    fs::remove_all(root);
    return outcome;
}

std::string names(const fs::path &dir) {
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(dir))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::string joined;
    for (const std::string &name : found)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

std::map<std::string, std::string> filedirectorynames(const fs::path &root,
                                                      const Scenario &scenario) {
    std::map<std::string, std::string> result;
    for (const std::string &directory : scenario.filedirectories) {
        std::string all = fs::exists(root / directory) ? names(root / directory) : "";
        // Packets are counted by their announcements.
        std::istringstream words(all);
        std::string kept;
        for (std::string name; words >> name;)
            if (!endswith(name, ".pkt"))
                kept += (kept.empty() ? "" : " ") + name;
        result[directory] = kept;
    }
    return result;
}

class FaultedRuns : public ::testing::TestWithParam<Variant> {
  protected:
    FaultedRuns() : scenario(GetParam()) {}

    void SetUp() override {
#ifdef GARVELIN_SANITIZED
        GTEST_SKIP() << "system call counts differ under the sanitizers";
#endif
        if (strace().empty())
            GTEST_SKIP() << "strace is not installed";
        std::string pattern = (fs::temp_directory_path() / "garvelin-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
    }
    void TearDown() override {
        if (!base.empty())
            fs::remove_all(base);
    }

    // A clean run: the lists it leaves, after checking that it did the whole job.
    Reference reference() {
        fs::path root = base / "wcl" / "point";
        scenario.build(root);
        int status = runprocess({GARVELIN_BINARY}, root, scenario.environment(root),
                                (base / "clean.out").string());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Reference result;
        for (const std::string &list : scenario.lists) {
            std::string clean = readfile(root / list);
            auto old = scenario.previous.find(list);
            EXPECT_TRUE(clean.find(scenario.listed.at(list) + " ") != std::string::npos &&
                        (old == scenario.previous.end() || old->second != clean))
                << list << " was not updated by the clean run";
            result.lists[list] = clean;
        }
        result.announced = announcedentries(root);
        result.directories = filedirectorynames(root, scenario);
        std::vector<std::string> wrong = problems(root, scenario, result);
        EXPECT_TRUE(wrong.empty()) << wrong.front();
        bool packet = scenario.variant.packet;
        EXPECT_EQ(names(root / "In"), packet ? "GV1.pkt" : "");
        EXPECT_EQ(names(root / "Mail"), packet ? "" : "2.msg 3.msg 4.msg 5.msg 6.msg 7.msg");
        EXPECT_EQ(names(root / scenario.tick),
                  "FN000001.TIC GRVL0001.TIC ND000001.TIC UT000001.TIC");
        EXPECT_EQ(names(root / "Dupes"), "FN000002.TIC");
        EXPECT_EQ(names(root / "Bad"), "BD000001.TIC BD000002.TIC ORPHAN.ZIP");
        EXPECT_EQ(names(root / "Pending"), "DOOM.ZIP GM000001.TIC");
        EXPECT_TRUE(hiddenfiles(root).empty());
        // Every entry once; the dupe's entry names the file that the known entry names.
        const std::map<std::string, int> once = {
            {"file DOOM.ZIP", 1},     {"file FNEWS401.ZIP", 2}, {"file MISSING.ZIP", 1},
            {"file NODEDIFF.A12", 1}, {"file ORPHAN.ZIP", 1},   {"file README.TXT", 1},
            {"tick BD000001.TIC", 1}, {"tick BD000002.TIC", 1}, {"tick FN000002.TIC", 1}};
        EXPECT_EQ(result.announced, once);
        fs::remove_all(root);
        return result;
    }

    // Tries every point on a small pool of threads; reports the faults that broke something.
    void tryall(const std::string &what, const std::vector<FaultPoint> &points,
                const Reference &reference) {
        auto began = std::chrono::steady_clock::now();
        std::atomic<std::size_t> next{0};
        std::atomic<int> leftbehind{0};
        std::mutex guard;
        std::vector<Outcome> failed;
        unsigned threads = std::max(2u, std::thread::hardware_concurrency());
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                // Of the same length as the traced run's directory, so that the calls match.
                fs::path own = base / ("w" + std::to_string(10 + t));
                fs::create_directories(own);
                for (std::size_t i; (i = next++) < points.size();) {
                    Outcome outcome = tryfault(own, points[i], scenario, reference);
                    leftbehind += outcome.leftbehind;
                    if (!outcome.problems.empty()) {
                        std::lock_guard<std::mutex> lock(guard);
                        failed.push_back(outcome);
                    }
                }
            });
        for (std::thread &thread : pool)
            thread.join();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::cout << "[ faults   ] " << scenario.variant.name << ": " << points.size() << " "
                  << what << " tried in " << seconds << " s on " << threads << " threads; "
                  << leftbehind << " left hidden temporary files; " << failed.size()
                  << " broke something" << std::endl;
        std::sort(failed.begin(), failed.end(),
                  [](const Outcome &a, const Outcome &b) { return a.point < b.point; });
        for (std::size_t i = 0; i < failed.size() && i < 20; ++i) {
            std::string all;
            for (const std::string &p : failed[i].problems)
                all += "\n    " + p;
            ADD_FAILURE() << failed[i].point << all;
        }
    }

    Scenario scenario;
    fs::path base;
};

// The checks themselves: each kind of damage to what a clean run leaves is found.
TEST(FaultChecks, FindEveryKindOfDamage) {
    std::string pattern = (fs::temp_directory_path() / "garvelin-checks-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path base = pattern;
    auto truncate = [](const fs::path &file, std::uintmax_t less) {
        fs::resize_file(file, fs::file_size(file) - less);
    };
    auto replace = [](const fs::path &file, const std::string &from, const std::string &to) {
        std::string bytes = readfile(file);
        bytes.replace(bytes.find(from), from.size(), to);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Damage {
        const char *what;
        bool packet;
        std::function<void(const fs::path &)> apply;
    };
    const Damage damages[] = {
        {"a list cut short", false,
         [&](const fs::path &r) { truncate(r / "Files/NODEDIFF.LST", 3); }},
        {"a list total that does not match", false,
         [&](const fs::path &r) { replace(r / "Files/LOCAL.LST", "bytes : 7", "bytes : 8"); }},
        {"a message without its zero", false,
         [&](const fs::path &r) { truncate(r / "Mail/3.msg", 1); }},
        {"a packet without its end mark", true,
         [&](const fs::path &r) { truncate(r / "In/GV1.pkt", 2); }},
        {"a packet cut inside a message", true,
         [&](const fs::path &r) { truncate(r / "In/GV1.pkt", 40); }},
        {"a file twice", false,
         [](const fs::path &r) { fs::copy(r / "Files/Utils/UTIL.ZIP", r / "In/UTIL.ZIP"); }},
        {"a file cut short", false,
         [&](const fs::path &r) { truncate(r / "Files/Nodediff/NODEDIFF.A12", 1); }},
        {"a file lost", false, [](const fs::path &r) { fs::remove(r / "Pending/DOOM.ZIP"); }},
        {"a tick file cut short", false,
         [&](const fs::path &r) { truncate(r / "Tick/GRVL0001.TIC", 2); }},
        {"a stray file", false,
         [](const fs::path &r) { std::ofstream(r / "Files/Local/STRAY.ZIP") << "x"; }},
    };
    for (const Damage &damage : damages) {
        Scenario scenario(VARIANTS[damage.packet ? 1 : 0]);
        fs::path root = base / "point";
        fs::remove_all(root);
        scenario.build(root);
        runprocess({GARVELIN_BINARY}, root, scenario.environment(root), (base / "out").string());
        Reference reference;
        for (const std::string &list : scenario.lists)
            reference.lists[list] = readfile(root / list);
        ASSERT_TRUE(problems(root, scenario, reference).empty()) << damage.what;
        damage.apply(root);
        EXPECT_FALSE(problems(root, scenario, reference).empty()) << damage.what;
    }
    fs::remove_all(base);
}

TEST_P(FaultedRuns, KilledBeforeEveryChange) {
    Reference clean = reference();
    std::vector<TracedCall> calls = tracerun(base, scenario);
    ASSERT_GT(calls.size(), 100u);
    tryall("kills (of " + std::to_string(calls.size()) + " calls)", killpoints(calls), clean);
}

TEST_P(FaultedRuns, SystemCallsFail) {
    Reference clean = reference();
    std::vector<TracedCall> calls = tracerun(base, scenario);
    ASSERT_GT(calls.size(), 100u);
    tryall("failed calls", errorpoints(calls), clean);
}

INSTANTIATE_TEST_SUITE_P(Variants, FaultedRuns, ::testing::ValuesIn(VARIANTS),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
