#include "floor.h"

#include "rawio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char *PLAN = "bench-floor.plan";

bool fail(const std::string &what) {
    std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return false;
}

// Reads the tick file through, as the program must before it can do anything with its file.
bool readtick(const std::string &tick) {
    return tick.empty() || readthrough(tick, rawbuffer, RAW_BUFFER) || fail("read " + tick);
}

// An empty source counts as done, which covers ticks that have no tick file.
bool movefile(const std::string &from, const std::string &to) {
    return from.empty() || std::rename(from.c_str(), to.c_str()) == 0 || fail("rename " + from);
}

// Copies the list into a temporary file beside it with the entry added and renames it over the
// list.
bool rewrite(const std::string &list, std::size_t entrysize) {
    std::string temporary = list.substr(0, list.rfind('/') + 1) + ".floor-new";
    int in = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("open " + list);
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return fail("create " + temporary);
    }
    bool ok = true;
    for (ssize_t got; ok && (got = ::read(in, rawbuffer, RAW_BUFFER)) != 0;)
        ok = got > 0 && writeall(out, rawbuffer, static_cast<std::size_t>(got));
    std::string entry(entrysize, 'x');
    ok = ok && writeall(out, entry.data(), entry.size());
    ::close(in);
    ok = ::close(out) == 0 && ok;
    return (ok || fail("copy " + list)) && movefile(temporary, list);
}

} // namespace

void writefloorplan(const std::string &root, const std::vector<BenchTick> &ticks) {
    std::ofstream plan(root + "/" + PLAN);
    // Reading with >> skips blanks, so an empty path would shift the later fields; a dash holds
    // its place.
    auto field = [](const std::string &path) { return path.empty() ? "-" : path; };
    for (const BenchTick &t : ticks) {
        // Each line feed becomes two bytes in the DOS list: an entry of 120 characters with 2 line
        // feeds counts as 122.
        std::size_t dossize = t.entry.size();
        for (char c : t.entry)
            dossize += c == '\n';
        plan << t.file << ' ' << t.filedestination << ' ' << field(t.tick) << ' '
             << field(t.tickdestination) << ' ' << t.list << ' ' << dossize << '\n';
    }
}

bool runfloor(const std::string &root, bool onerewrite) {
    if (chdir(root.c_str()) != 0)
        return fail("chdir " + root);
    std::ifstream plan(PLAN);
    std::string line;
    // Nine ticks for one list become a single rewrite with the sum of their sizes, done after all
    // the renames.
    std::map<std::string, std::size_t> added; // one rewrite: the bytes each list gains
    while (std::getline(plan, line)) {
        std::istringstream fields(line);
        std::string file, filedestination, tick, tickdestination, list;
        std::size_t entrysize = 0;
        fields >> file >> filedestination >> tick >> tickdestination >> list >> entrysize;
        if (tick == "-")
            tick.clear();
        // As the program does it: the tick read, the file into its area, the entry into the
        // list, the tick file into the tick directory.
        if (onerewrite)
            added[list] += entrysize;
        if (!readtick(tick) || !movefile(file, filedestination) ||
            (!onerewrite && !rewrite(list, entrysize)) || !movefile(tick, tickdestination))
            return false;
    }
    for (const auto &[list, entrysize] : added)
        if (!rewrite(list, entrysize))
            return false;
    return true;
}
