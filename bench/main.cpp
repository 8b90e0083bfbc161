// The benchmark of a whole run. `garvelin_bench run` builds a large point system for each list
// size, times a whole run of the real program and, in the same session, the I/O floor of the
// same work, several times each, and prints the medians; `burst` does the same for bursts of
// ticks taken in one run against a replay of the run's file-system work, and `sync` compares
// SYNC Y with SYNC N; see scripts/bench.sh and scripts/bench-burst.sh.
#include "burst.h"
#include "childrun.h"
#include "crcfile.h"
#include "floor.h"
#include "pointsystem.h"
#include "replayfloor.h"
#include "synccompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Settings of the run mode. The entries value inside system is not used there, since measure
// replaces it with each list size in turn.
struct Options {
    std::vector<long> sizes{1000, 10000, 100000, 300000};
    int repeat = 5;
    std::string program;
    std::string work = "/tmp";
    long crcmegabytes = 100;
    BenchSizes system;
};

// Ends the process with code 2. Callers rely on it not returning: dispatch has no return statement
// after its last call.
[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: garvelin_bench run [--sizes 1000,10000,100000] [--repeat 5]\n"
                 "                          [--program PATH] [--work DIR]\n"
                 "                          [--messages 5000] [--grvl 5000]\n"
                 "                          [--crc-megabytes 100]\n"
                 "       garvelin_bench burst [--ticks 149,1000,10000] [--repeat 5]\n"
                 "                          [--program PATH] [--work DIR] [--entries 1000]\n"
                 "                          [--messages 5000] [--grvl 0] [--sync Y]\n"
                 "       garvelin_bench sync [--ticks 149] [--repeat 7] [--rounds 0]\n"
                 "                          [--program PATH] [--work DIR] [--entries 1000]\n"
                 "                          [--messages 5000] [--grvl 0]\n"
                 "       garvelin_bench generate DIR ENTRIES\n"
                 "       garvelin_bench floor DIR | floor1 DIR | replay DIR PLAN\n"
                 "       garvelin_bench crc FILE | read FILE\n");
    std::exit(2);
}

// What is timed: the program, or one of the two floors.
enum class Subject { program, perfilefloor, onerewritefloor };

// Does one timed run of one subject. Each call builds its own point system, because both the
// program and the floors move the files and rewrite the lists they work on.
Measure measure(const Options &options, long entries, Subject subject) {
    bool program = subject == Subject::program;
    std::string root = makeroot(options.work);
    BenchSizes sizes = options.system;
    sizes.entries = entries;
    std::vector<BenchTick> ticks = generatepointsystem(root, sizes);
    // Written for the program's runs too, though only the floors read it, so all three subjects
    // start from the same tree.
    writefloorplan(root, ticks);
    // Writes the generated files out to disk now, so that their write-back does not fall into the
    // child's measured time.
    sync();
    int status = 0;
    Measure m =
        program
            ? runchild(root, {options.program}, status)
            : runchild(root,
                       {selfpath(), subject == Subject::perfilefloor ? "floor" : "floor1", root},
                       status);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Only the program's result can be checked this way. The floors add a block of x characters to
    // a list, which countentries does not count as entries, so a correct floor run would fail
    // here.
    if (ok && program)
        ok = checkfiled(root, ticks, entries);
    if (!ok) {
        // The root has not been registered for removal at this point, and the exit skips
        // removekept, so the failed system stays on disk.
        std::fprintf(stderr, "%s run failed (status %d); point system kept in %s\n",
                     program ? "program" : "floor", status, root.c_str());
        std::exit(1);
    }
    keepuntilend(root);
    return m;
}

// The CRC of one large file (CHECKCRC) against reading it through, median of the runs.
int runcrcbench(const Options &options) {
    std::string root = makeroot(options.work);
    std::string file = root + "/BIG.ZIP";
    writecrcfile(file, options.crcmegabytes);
    // Done once, before the timing. It also reads the file, which helps the first timed child find
    // it in the page cache.
    if (!crcisbitwisecrc(file))
        return 1;
    std::vector<double> crcs, reads;
    for (int i = 0; i < options.repeat; ++i) {
        // Even rounds time the CRC first and odd rounds the plain read, so neither always follows
        // the other.
        for (bool crc : {i % 2 == 0, i % 2 != 0}) {
            int status = 0;
            Measure m = runchild(root, {selfpath(), crc ? "crc" : "read", file}, status);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "%s of %s failed\n", crc ? "CRC" : "read", file.c_str());
                return 1;
            }
            (crc ? crcs : reads).push_back(m.seconds * 1000);
        }
    }
    fs::remove_all(root);
    double crc = median(crcs), read = median(reads);
    std::printf("\nCRC-32 of a %ld MiB file (page cache warm) against reading it through\n",
                options.crcmegabytes);
    std::printf("%9s %9s %6s %10s\n", "CRC", "read", "ratio", "CRC speed");
    // The times are in milliseconds, hence the factor 1000: 100 MiB in 50 ms is 2000 MiB/s.
    std::printf("%6.1f ms %6.1f ms %6.2f %5.0f MiB/s\n", crc, read, crc / read,
                static_cast<double>(options.crcmegabytes) / crc * 1000);
    return 0;
}

// For each list size, collects times from all three subjects and prints one row of medians. The
// ratio compares the program with the one-rewrite floor, the smaller amount of list work. The CRC
// case follows and supplies the exit code.
int runbench(const Options &options) {
    std::printf("Whole run of %s against the I/O floors of its work, median of %d runs each,\n"
                "alternated in one session\n",
                options.program.c_str(), options.repeat);
    std::printf("(wall-clock ms; floor: a list rewrite per file; one-rewrite floor: one rewrite\n"
                "per touched list; ratio: run / one-rewrite floor; CPU = user + system ms)\n");
    std::printf("%8s %9s %9s %9s %6s %9s %9s %8s\n", "entries", "run", "floor", "1-rewrite",
                "ratio", "run CPU", "1-rw CPU", "max RSS");
    const Subject subjects[] = {Subject::program, Subject::perfilefloor, Subject::onerewritefloor};
    for (long entries : options.sizes) {
        std::map<Subject, std::vector<double>> times, cpus;
        long rss = 0;
        for (int i = 0; i < options.repeat; ++i) {
            // Rotate the order so that no subject always runs on a warmer system.
            for (int k = 0; k < 3; ++k) {
                // Round 0 goes program, per-file, one-rewrite; round 1 per-file, one-rewrite,
                // program; round 2 one-rewrite, program, per-file. Over three rounds each subject
                // has held each place once.
                Subject subject = subjects[(i + k) % 3];
                Measure m = measure(options, entries, subject);
                times[subject].push_back(m.seconds * 1000);
                cpus[subject].push_back(m.cpuseconds * 1000);
                if (subject == Subject::program)
                    rss = std::max(rss, m.maxrsskb);
            }
        }
        double run = median(times[Subject::program]);
        double floor = median(times[Subject::perfilefloor]);
        double one = median(times[Subject::onerewritefloor]);
        std::printf("%8ld %9.1f %9.1f %9.1f %6.2f %9.1f %9.1f %5.1f MB\n", entries, run, floor, one,
                    run / one, median(cpus[Subject::program]),
                    median(cpus[Subject::onerewritefloor]), static_cast<double>(rss) / 1024);
        std::fflush(stdout);
    }
    // The kept systems can go before the CRC case, because its timed children only read one
    // existing file and create none.
    removekept();
    return runcrcbench(options);
}

// Turns 149,1000 into {149, 1000}. An empty part, as in 1,,2, makes std::stol throw; callers run
// this inside parsepairs, which turns the exception into the usage text. An empty text gives an
// empty list.
std::vector<long> parsesizes(const std::string &text) {
    std::vector<long> sizes;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        sizes.push_back(std::stol(part));
    return sizes;
}

// Hands each "--name value" pair after the subcommand to `take`, which is false for a name it
// does not know; any fault in the pairs ends in the usage.
template <typename Take> void parsepairs(const std::vector<std::string> &args, Take take) {
    // args[0] is the subcommand, so complete pairs make an odd count: run --repeat 3 has three
    // elements. An even count means a name without its value.
    if (args.size() % 2 == 0)
        usage();
    // Both exceptions of std::stol and std::stoi, for text that is no number and for one out of
    // range, derive from std::logic_error. Other exceptions pass on to main.
    try {
        for (std::size_t i = 1; i + 1 < args.size(); i += 2)
            if (!take(args[i], args[i + 1]))
                usage();
    } catch (const std::logic_error &) { // a number that std::stol cannot read
        usage();
    }
}

// Looks beside the benchmark's real binary, not in the current directory. selfpath follows
// /proc/self/exe, so a start through a symbolic link still finds the directory of the target.
std::string defaultprogram() {
    return (fs::path(selfpath()).parent_path() / "garvelin").string();
}

// The options of how every mode runs: --repeat, --program and --work.
template <typename Options>
bool takerunning(Options &options, const std::string &name, const std::string &value) {
    // Options is here a template parameter that hides the struct of that name; it fits each
    // options type with repeat, program and work. False means the name is unknown and nothing was
    // changed, so the caller can try its other names.
    if (name == "--repeat")
        options.repeat = std::stoi(value);
    else if (name == "--program")
        options.program = value;
    else if (name == "--work")
        options.work = value;
    else
        return false;
    return true;
}

// The options of a point system that `burst` and `sync` share.
bool takesystem(BenchSizes &system, const std::string &name, const std::string &value) {
    // Reached last by burstmain and syncmain, so a false from here is what makes an unknown name
    // end in the usage.
    if (name == "--entries")
        system.entries = std::stol(value);
    else if (name == "--messages")
        system.messages = std::stoi(value);
    else if (name == "--grvl")
        system.grvlfiles = std::stoi(value);
    else
        return false;
    return true;
}

int burstmain(const std::vector<std::string> &args) {
    BurstOptions options;
    options.program = defaultprogram();
    // Set before the pairs are read, so that options such as --entries or --sync override the
    // defaults.
    options.system = burstsizes();
    // The branches that store a value themselves fall through to the final return true; the others
    // hand back the helper's answer. A --sync value other than Y or N matches no branch, reaches
    // takesystem and is refused there.
    parsepairs(args, [&](const std::string &name, const std::string &value) {
        if (name == "--ticks")
            options.ticks = parsesizes(value);
        else if (takerunning(options, name, value))
            return true;
        else if (name == "--sync" && (value == "Y" || value == "N"))
            options.system.sync = value == "Y";
        else
            return takesystem(options.system, name, value);
        return true;
    });
    // Zero repeats would leave the medians without values, and a count below 1 would break the
    // per-tick division in runburst.
    if (options.repeat < 1 || options.ticks.empty() ||
        std::any_of(options.ticks.begin(), options.ticks.end(), [](long n) { return n < 1; }))
        usage();
    return runburst(options);
}

// Starts from the same point system as a burst but takes a single tick count, not a list. --rounds
// can replace the 0 that burstsizes sets.
int syncmain(const std::vector<std::string> &args) {
    SyncOptions options;
    options.program = defaultprogram();
    options.system = burstsizes();
    parsepairs(args, [&](const std::string &name, const std::string &value) {
        if (name == "--ticks")
            options.ticks = std::stol(value);
        else if (name == "--rounds")
            options.system.rounds = std::stoi(value);
        else if (takerunning(options, name, value))
            return true;
        else
            return takesystem(options.system, name, value);
        return true;
    });
    if (options.repeat < 1 || options.ticks < 1)
        usage();
    return runsynccompare(options);
}

// Keeps the defaults of BenchSizes, unlike the other two modes. It has no --entries, since --sizes
// gives the entry counts to measure.
int runmain(const std::vector<std::string> &args) {
    Options options;
    options.program = defaultprogram();
    parsepairs(args, [&](const std::string &name, const std::string &value) {
        if (name == "--sizes")
            options.sizes = parsesizes(value);
        else if (takerunning(options, name, value))
            return true;
        else if (name == "--messages")
            options.system.messages = std::stoi(value);
        else if (name == "--grvl")
            options.system.grvlfiles = std::stoi(value);
        else if (name == "--crc-megabytes")
            options.crcmegabytes = std::stol(value);
        else
            return false;
        return true;
    });
    if (options.repeat < 1)
        usage();
    return runbench(options);
}

} // namespace

// Serves two kinds of caller. The run, burst and sync modes are started by a user and parse option
// pairs. The floor, floor1, replay, crc and read modes are what those measurements start as
// children of this same binary, and their exit code 0 or 1 tells the parent whether the timing
// counts. A known name with the wrong number of arguments matches no branch and ends in the usage.
int dispatch(const std::vector<std::string> &args) {
    if (args.empty())
        usage();
    if (args[0] == "generate" && args.size() == 3) {
        BenchSizes sizes;
        sizes.entries = std::stol(args[2]);
        fs::create_directories(args[1]);
        writefloorplan(args[1], generatepointsystem(args[1], sizes));
        return 0;
    }
    if ((args[0] == "floor" || args[0] == "floor1") && args.size() == 2)
        return runfloor(args[1], args[0] == "floor1") ? 0 : 1;
    if (args[0] == "replay" && args.size() == 3)
        return runreplay(args[1], args[2]) ? 0 : 1;
    if (args[0] == "crc" && args.size() == 2)
        return printcrc(args[1]) ? 0 : 1;
    if (args[0] == "read" && args.size() == 2)
        return readthrough(args[1]) ? 0 : 1;
    if (args[0] == "run")
        return runmain(args);
    if (args[0] == "burst")
        return burstmain(args);
    if (args[0] == "sync")
        return syncmain(args);
    usage();
}

// Exceptions that were not turned into the usage, such as the generator's refusal of too many
// ticks, give one message and exit code 1; bad arguments exit with 2.
int main(int argc, char **argv) {
    try {
        return dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &problem) { // a point system that cannot be made
        std::fprintf(stderr, "garvelin_bench: %s\n", problem.what());
        return 1;
    }
}
