/*
 * Measures what SYNC Y costs by timing the same program on freshly prepared point systems with the
 * setting on and off, then printing medians and their ratio. When strace is on the PATH, two
 * further untimed runs count the sync calls, so that tracing does not slow the timed ones. The
 * extra wall time divided by the extra syncs then gives a cost per sync. Used systems are handed
 * to keepuntilend, and removekept is called after the results are out.
 */
#include "synccompare.h"

#include "programrun.h"
#include "stracecount.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

BenchSizes withsync(const SyncOptions &options, bool sync) {
    BenchSizes sizes = options.system;
    sizes.tickfiles = static_cast<int>(options.ticks);
    sizes.sync = sync;
    return sizes;
}

// The sync calls of one untimed run under strace.
SyscallCounts countsyncs(const SyncOptions &options, bool sync, const std::string &strace) {
    PreparedSystem system = preparesystem(options.work, withsync(options, sync));
    SyscallCounts counts;
    // The count alone does not prove that the run did its work, so the filed result is checked
    // too. On failure the process exits before keepuntilend is reached, and the message says where
    // the system lies.
    if (!countsyscalls(strace, system.root, {options.program}, SYNC_CALLS, counts) ||
        !checkfiled(system.root, system.ticks, system.entries)) {
        std::fprintf(stderr, "counting run failed; point system kept in %s\n", system.root.c_str());
        std::exit(1);
    }
    keepuntilend(system.root);
    return counts;
}

long count(const SyscallCounts &counts, const char *name) {
    auto there = counts.calls.find(name);
    return there == counts.calls.end() ? 0 : there->second;
}

} // namespace

int runsynccompare(const SyncOptions &options) {
    std::printf("%ld ticks in 20 areas, one run of %s with SYNC Y against SYNC N (ROUNDS %d),\n"
                "alternating, median of %d runs each, work in %s\n",
                options.ticks, options.program.c_str(), options.system.rounds, options.repeat,
                options.work.c_str());
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < options.repeat; ++i)
        for (bool sync : {true, false}) {
            PreparedSystem system = preparesystem(options.work, withsync(options, sync));
            Measure m = runprogram(options.program, system);
            keepuntilend(system.root);
            // The bool serves as the index: slot 1 holds the SYNC Y times and slot 0 the SYNC N
            // times, in milliseconds.
            wall[sync].push_back(m.seconds * 1000);
            cpu[sync].push_back(m.cpuseconds * 1000);
        }
    double on = median(wall[1]), off = median(wall[0]);
    std::printf("%9s %9s %6s %9s %9s\n", "SYNC Y", "SYNC N", "ratio", "Y CPU", "N CPU");
    std::printf("%6.1f ms %6.1f ms %6.2f %6.1f ms %6.1f ms\n", on, off, on / off, median(cpu[1]),
                median(cpu[0]));
    std::string strace = findstrace();
    if (strace.empty()) {
        std::printf("strace not found: syncs not counted\n");
    } else {
        SyscallCounts y = countsyncs(options, true, strace), n = countsyncs(options, false, strace);
        long syncs = synccalls(y);
        std::printf("syncs of a SYNC Y run: %ld (fsync %ld, fdatasync %ld); of a SYNC N run: %ld\n",
                    syncs, count(y, "fsync"), count(y, "fdatasync"), synccalls(n));
        // Keeps the divisor above zero. With medians of 30 and 10 ms and 22 against 2 syncs, the
        // cost is 20 / 20 = 1 ms per sync.
        if (syncs > synccalls(n))
            std::printf("cost per sync: %.3f ms ((Y - N) / (its syncs - N's syncs))\n",
                        (on - off) / static_cast<double>(syncs - synccalls(n)));
    }
    std::fflush(stdout);
    removekept();
    return 0;
}
