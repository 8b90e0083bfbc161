// The benchmark of a whole run. `garvelin_bench run` builds a large point system for each list
// size, times a whole run of the real program and, in the same session, the I/O floor of the
// same work, several times each, and prints the medians; see scripts/bench.sh.
#include "crcfile.h"
#include "floor.h"
#include "pointsystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The cost of one child process, as runchild fills it in; the memory peak is in KiB, the unit
// Linux reports.
struct Measure {
    double seconds = 0;    // wall-clock time
    double cpuseconds = 0; // user and system time of the child
    long maxrsskb = 0;
};

struct Options {
    std::vector<long> sizes{1000, 10000, 100000, 300000};
    int repeat = 5;
    std::string program;
    std::string work = "/tmp";
    long crcmegabytes = 100;
    BenchSizes system;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: garvelin_bench run [--sizes 1000,10000,100000] [--repeat 5]\n"
                         "                          [--program PATH] [--work DIR]\n"
                         "                          [--messages 5000] [--grvl 5000]\n"
                         "                          [--crc-megabytes 100]\n"
                         "       garvelin_bench generate DIR ENTRIES\n"
                         "       garvelin_bench floor DIR | floor1 DIR\n"
                         "       garvelin_bench crc FILE | read FILE\n");
    std::exit(2);
}

// The link names the running executable whatever the current directory is, which matters because
// runchild changes directory before it starts the child.
std::string selfpath() {
    return fs::read_symlink("/proc/self/exe").string();
}

// Starts `argv` in `root` with drive C mapped there and its output thrown away, and waits.
Measure runchild(const std::string &root, const std::vector<std::string> &argv, int &status) {
    // The clock runs from before the fork until the child has been waited for, so starting the
    // process is part of every time, for the program and the floors alike.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(root.c_str()) != 0)
            _exit(126);
        // Set in the child only, so the environment of the benchmark itself stays as it was.
        setenv("GARVELIN_DRIVE_C", root.c_str(), 1);
        // execv wants a null-terminated array of pointers; they point into the strings of argv,
        // which live until the exec.
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // There is no PATH search, and a relative program path is resolved from the root, since
        // the directory has already changed.
        execv(args[0], args.data());
        // _exit leaves the output buffers copied from the parent unflushed, so pending table text
        // is not printed twice. The code 127 reaches the caller as a failed run.
        _exit(127);
    }
    rusage usage{};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would add up all the
    // earlier ones too.
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.maxrsskb = usage.ru_maxrss;
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    m.cpuseconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return m;
}

// mkdtemp replaces the six X characters in place, so the pattern itself becomes the path that is
// returned.
std::string makeroot(const std::string &work) {
    std::string pattern = work + "/garvelin-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

// Checks that the run did all of its work: every file in its area, every tick file in the tick
// directory, every list one entry longer per file.
bool checkrun(const std::string &root, const std::vector<BenchTick> &ticks, long entries) {
    std::map<std::string, long> added;
    bool ok = true;
    for (const BenchTick &t : ticks) {
        ++added[t.list];
        if (fs::exists(root + "/" + t.file) || !fs::exists(root + "/" + t.filedestination) ||
            (!t.tick.empty() && !fs::exists(root + "/" + t.tickdestination))) {
            std::fprintf(stderr, "not filed: %s\n", t.file.c_str());
            ok = false;
        }
    }
    for (const auto &[list, count] : added) {
        long found = countentries(root + "/" + list);
        // A list of 1000 entries whose area got 7 files must now hold 1007; a lost entry and a
        // doubled one both show up here.
        if (found != entries + count) {
            std::fprintf(stderr, "%s: %ld entries, expected %ld\n", list.c_str(), found,
                         entries + count);
            ok = false;
        }
    }
    return ok;
}

// The point systems measured, removed only when the benchmark ends: ext4 passes over inodes
// freed within the last minute when it creates a file, so removing the thousands of messages and
// tick files of one measurement just before the next would slow down that one's creations.
std::vector<std::string> &measuredroots() {
    static std::vector<std::string> roots;
    return roots;
}

// What is timed: the program, or one of the two floors.
enum class Subject { program, perfilefloor, onerewritefloor };

// Builds a fresh point system for each measurement, because a run moves the files away and
// lengthens the lists and so cannot be repeated on the same root. The generator's fixed seed gives
// every subject of one list size the same work. The root is remembered for removal only after
// success; a failed one stays on disk for inspection.
Measure measure(const Options &options, long entries, Subject subject) {
    bool program = subject == Subject::program;
    std::string root = makeroot(options.work);
    BenchSizes sizes = options.system;
    sizes.entries = entries;
    std::vector<BenchTick> ticks = generatepointsystem(root, sizes);
    writefloorplan(root, ticks);
    // Writes the generated files out first, so that flushing them does not fall into the timed
    // part.
    sync();
    int status = 0;
    Measure m =
        program
            ? runchild(root, {options.program}, status)
            : runchild(root,
                       {selfpath(), subject == Subject::perfilefloor ? "floor" : "floor1", root},
                       status);
    // A child ended by a signal fails here as well. Only the program's result is checked entry by
    // entry: the floors append filler of the right size, which countentries would not recognise.
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok && program)
        ok = checkrun(root, ticks, entries);
    if (!ok) {
        std::fprintf(stderr, "%s run failed (status %d); point system kept in %s\n",
                     program ? "program" : "floor", status, root.c_str());
        std::exit(1);
    }
    measuredroots().push_back(root);
    return m;
}

// Takes a copy because it sorts. There must be at least one value, which the check of --repeat
// ensures. The values 3, 1, 2 give 2, and 4, 1, 2, 3 give 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CRC of one large file (CHECKCRC) against reading it through, median of the runs.
int runcrcbench(const Options &options) {
    std::string root = makeroot(options.work);
    std::string file = root + "/BIG.ZIP";
    writecrcfile(file, options.crcmegabytes);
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
    // The times are in milliseconds: 100 MiB in 50 ms is 100 / 50 * 1000 = 2000 MiB/s.
    std::printf("%6.1f ms %6.1f ms %6.2f %5.0f MiB/s\n", crc, read, crc / read,
                static_cast<double>(options.crcmegabytes) / crc * 1000);
    return 0;
}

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
                // Round 0 runs program, per-file floor, one-rewrite floor; round 1 starts with the
                // per-file floor and ends with the program.
                Subject subject = subjects[(i + k) % 3];
                Measure m = measure(options, entries, subject);
                times[subject].push_back(m.seconds * 1000);
                cpus[subject].push_back(m.cpuseconds * 1000);
                // Memory is shown as the highest peak of the rounds, not as their median.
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
        // A row can take long to measure, so it is pushed out at once even when the output goes to
        // a file or pipe.
        std::fflush(stdout);
    }
    for (const std::string &root : measuredroots())
        fs::remove_all(root);
    return runcrcbench(options);
}

// Turns 1000,10000 into two numbers. A part that does not start with a number makes std::stol
// throw, and an empty text gives no sizes, which leaves only the CRC measurement.
std::vector<long> parsesizes(const std::string &text) {
    std::vector<long> sizes;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        sizes.push_back(std::stol(part));
    return sizes;
}

} // namespace

// The first argument picks the mode. The run mode starts this same executable again with floor,
// floor1, crc or read, so those words and their exit codes (0 for success) must stay in step with
// measure and runcrcbench.
int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        usage();
    if (args[0] == "generate" && args.size() == 3) {
        BenchSizes sizes;
        // Only the list length can be chosen here; the message and GRVL counts keep their
        // defaults.
        sizes.entries = std::stol(args[2]);
        fs::create_directories(args[1]);
        writefloorplan(args[1], generatepointsystem(args[1], sizes));
        return 0;
    }
    if ((args[0] == "floor" || args[0] == "floor1") && args.size() == 2)
        return runfloor(args[1], args[0] == "floor1") ? 0 : 1;
    if (args[0] == "crc" && args.size() == 2)
        return printcrc(args[1]) ? 0 : 1;
    if (args[0] == "read" && args.size() == 2)
        return readthrough(args[1]) ? 0 : 1;
    if (args[0] != "run")
        usage();
    Options options;
    // By default the program is expected in the same directory as the benchmark.
    options.program = (fs::path(selfpath()).parent_path() / "garvelin").string();
    // Options come in pairs after the word run. A last name without its value is not visited by
    // this loop.
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        const std::string &name = args[i], &value = args[i + 1];
        if (name == "--sizes")
            options.sizes = parsesizes(value);
        else if (name == "--repeat")
            options.repeat = std::stoi(value);
        else if (name == "--program")
            options.program = value;
        else if (name == "--work")
            options.work = value;
        else if (name == "--messages")
            options.system.messages = std::stoi(value);
        else if (name == "--grvl")
            options.system.grvlfiles = std::stoi(value);
        else if (name == "--crc-megabytes")
            options.crcmegabytes = std::stol(value);
        else
            usage();
    }
    // With run and whole pairs the count is odd: run --repeat 5 has 3 arguments, while run
    // --repeat has 2 and is refused.
    if (args.size() % 2 == 0 || options.repeat < 1)
        usage();
    return runbench(options);
}
