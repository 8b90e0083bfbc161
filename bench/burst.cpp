/*
 * Times program runs that each take a burst of ticks against a replay of the same file-system
 * changes, and prints one table row per tick count. An untimed reference run supplies the replay
 * plan, the expected tree and the sync counts. The timed loop then alternates a program run with a
 * floor run, each on a newly prepared system. The plan lies inside the reference system's root, so
 * that root has to outlast the loop, and removekept comes only after the empty run has been
 * measured.
 */
#include "burst.h"

#include "programrun.h"
#include "replayplan.h"
#include "stracecount.h"
#include "treestate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Shared by the timed floor runs of one tick count. The plan file is a path below the reference
// system's root and is valid until removekept deletes that root.
struct Reference {
    std::string planfile;
    TreeState after;
    ReplayCounts counts;
    long programsyncs = -1; // -1: not counted
};

// One untimed run of the program on a system of its own gives the trees before and after it,
// and so the floor's plan; under strace (when there) it also counts the program's syncs.
Reference makereference(const BurstOptions &options, const BenchSizes &sizes,
                        const std::string &strace) {
    PreparedSystem system = preparesystem(options.work, sizes);
    // Read before the program starts, because the run changes this tree in place and the plan
    // comes from comparing the two states.
    TreeState before = readtree(system.root);
    Reference reference;
    if (strace.empty()) {
        runprogram(options.program, system);
    } else {
        SyscallCounts counts;
        // checkfiled runs only when the traced run succeeded, so a run that exits normally but
        // leaves a file unfiled still ends the benchmark here.
        if (!countsyscalls(strace, system.root, {options.program}, SYNC_CALLS, counts) ||
            !checkfiled(system.root, system.ticks, system.entries)) {
            std::fprintf(stderr, "reference run failed; point system kept in %s\n",
                         system.root.c_str());
            std::exit(1);
        }
        reference.programsyncs = synccalls(counts);
    }
    // Has to come before the plan file is written into the same root, or the plan would count as a
    // file the program made.
    reference.after = readtree(system.root);
    ReplayInputs inputs;
    inputs.readonly = {CONFIG_FILE, AREA_LIST_FILE};
    inputs.unsynced = {LOG_FILE, LOCK_FILE}; // the lock file's mark of a clean end
    inputs.ticks = sizes.tickfiles;
    std::vector<ReplayStep> plan = planreplay(before, reference.after, inputs);
    reference.counts = countreplay(plan);
    reference.planfile = system.root + "/replay.plan"; // the system is not used again
    // The temporary stream closes at the end of this statement, so the plan is on file before a
    // replay child opens it.
    std::ofstream(reference.planfile, std::ios::binary) << plantext(plan);
    keepuntilend(system.root);
    return reference;
}

// Replays the plan in a child of this same binary, so the floor includes a process start as the
// program's run does. The trees are compared after the child has ended, which keeps the comparison
// out of the measured time.
Measure timefloor(const BurstOptions &options, const BenchSizes &sizes,
                  const Reference &reference) {
    PreparedSystem system = preparesystem(options.work, sizes);
    int status = 0;
    Measure m =
        runchild(system.root, {selfpath(), "replay", system.root, reference.planfile}, status);
    // Compared only after a successful replay; after a failed one the message carries the status
    // and no differences.
    std::string differences =
        succeeded(status) ? shapedifferences(reference.after, readtree(system.root)) : "";
    if (!succeeded(status) || !differences.empty()) {
        std::fprintf(stderr, "floor run failed (status %d); point system kept in %s\n%s", status,
                     system.root.c_str(), differences.c_str());
        std::exit(1);
    }
    keepuntilend(system.root);
    return m;
}

void printemptyrun(const BurstOptions &options, const std::string &strace) {
    if (strace.empty()) {
        std::printf("\nEmpty run: strace not found, its system calls not counted\n");
        return;
    }
    BenchSizes sizes = options.system;
    sizes.tickfiles = 0;
    PreparedSystem system = preparesystem(options.work, sizes);
    // The run counted follows one that ended cleanly, as most runs of a point system do.
    int status = 0;
    runchild(system.root, {options.program}, status);
    SyscallCounts counts;
    if (!succeeded(status) || !countsyscalls(strace, system.root, {options.program}, "", counts))
        std::exit(1);
    keepuntilend(system.root);
    std::vector<std::pair<long, std::string>> calls;
    // The count goes first so that pairs order by it. Sorting through reverse iterators puts the
    // largest first: (5, read) and (9, openat) come out as openat 9, read 5.
    for (const auto &[name, count] : counts.calls)
        calls.emplace_back(count, name);
    std::sort(calls.rbegin(), calls.rend());
    std::printf("\nEmpty run (no ticks, same point system, after a clean run): %ld system calls "
                "(strace -f -c)\n",
                counts.total);
    std::printf("most frequent:");
    for (std::size_t i = 0; i < calls.size() && i < 8; ++i)
        std::printf(" %s %ld", calls[i].second.c_str(), calls[i].first);
    std::printf("\n");
}

} // namespace

BenchSizes burstsizes() {
    BenchSizes sizes;
    // Also bounds the burst: generatepointsystem refuses tickfiles / 19 >= entries, so 1,000
    // entries allow at most 18,999 ticks.
    sizes.entries = 1000;
    sizes.messages = 5000;
    sizes.grvlfiles = 0;
    sizes.fileidentries = 0;
    sizes.rounds = 0;
    sizes.sync = true;
    return sizes;
}

// Needs at least one repeat and tick counts of 1 or more, which burstmain checks: the medians and
// the pair range read non-empty vectors, and the per-tick columns divide by the count.
int runburst(const BurstOptions &options) {
    std::string strace = findstrace();
    std::printf("Burst of ticks in one run of %s (ROUNDS 0, SYNC %s) against its replay floor,\n"
                "alternating, median of %d runs each; %ld-entry lists in 20 areas, %d stored "
                "messages, work in %s\n",
                options.program.c_str(), options.system.sync ? "Y" : "N", options.repeat,
                options.system.entries, options.system.messages, options.work.c_str());
    std::printf("(wall and CPU ms; ratio: median program / median floor; pairs: the lowest and\n"
                "highest ratio of a program run to the floor run after it; per tick: median ms /\n"
                "ticks; syncs: fsync + fdatasync calls of the program (strace) / of the floor)\n");
    std::printf("%6s %8s %7s %5s %9s %8s %8s %7s %8s %8s %8s %11s\n", "ticks", "program", "floor",
                "ratio", "pairs", "prog CPU", "flr CPU", "max RSS", "ms/tick", "CPU/tick",
                "flr/tick", "syncs");
    for (long ticks : options.ticks) {
        BenchSizes sizes = options.system;
        sizes.tickfiles = static_cast<int>(ticks);
        // One plan serves every repeat only while equal sizes give equal trees; the constant seed
        // in generatepointsystem provides that.
        Reference reference = makereference(options, sizes, strace);
        std::vector<double> programwall, programcpu, floorwall, floorcpu, pairs;
        long rss = 0;
        for (int i = 0; i < options.repeat; ++i) {
            PreparedSystem system = preparesystem(options.work, sizes);
            Measure p = runprogram(options.program, system);
            keepuntilend(system.root);
            programwall.push_back(p.seconds * 1000);
            programcpu.push_back(p.cpuseconds * 1000);
            rss = std::max(rss, p.maxrsskb);
            Measure f = timefloor(options, sizes, reference);
            floorwall.push_back(f.seconds * 1000);
            floorcpu.push_back(f.cpuseconds * 1000);
            // Neighbouring runs are divided by each other, so a slow spell of the machine tends to
            // hit both. 0.300 s against 0.100 s gives 3.00.
            pairs.push_back(p.seconds / f.seconds);
        }
        double program = median(programwall), floor = median(floorwall);
        double n = static_cast<double>(ticks);
        char range[32];
        std::snprintf(range, sizeof range, "%.2f-%.2f",
                      *std::min_element(pairs.begin(), pairs.end()),
                      *std::max_element(pairs.begin(), pairs.end()));
        // 12 counted calls against 10 in the plan print as 12/10, and without strace as ?/10.
        std::string syncs = (reference.programsyncs < 0 ? std::string("?")
                                                        : std::to_string(reference.programsyncs)) +
                            "/" + std::to_string(reference.counts.syncs);
        // The ratio divides the two medians and need not equal the median of the pairs. Peak
        // memory is the highest of the program runs, turned from KiB into MiB.
        std::printf("%6ld %8.1f %7.1f %5.2f %9s %8.1f %8.1f %4.1f MB %8.3f %8.3f %8.3f %11s\n",
                    ticks, program, floor, program / floor, range, median(programcpu),
                    median(floorcpu), static_cast<double>(rss) / 1024, program / n,
                    median(programcpu) / n, floor / n, syncs.c_str());
        // Shows each finished row at once, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    printemptyrun(options, strace);
    removekept();
    return 0;
}
