/*
 * Builds a point system in a fresh directory, runs the program once in it as a child process, and
 * hands back the measure only if the exit status and the filed result are both good.
 */
#include "programrun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

PreparedSystem preparesystem(const std::string &work, const BenchSizes &sizes) {
    PreparedSystem system;
    system.root = makeroot(work);
    // The caller does not know the root yet, so a half-written tree is removed here before the
    // exception goes on.
    try {
        system.ticks = generatepointsystem(system.root, sizes);
    } catch (...) {
        std::filesystem::remove_all(system.root);
        throw;
    }
    system.entries = sizes.entries;
    ::sync();
    return system;
}

Measure runprogram(const std::string &program, const PreparedSystem &system,
                   const std::vector<std::string> &wrapper) {
    // The wrapper's words come first, so strace and -f give "strace -f program".
    std::vector<std::string> argv = wrapper;
    argv.push_back(program);
    int status = 0;
    Measure m = runchild(system.root, argv, status);
    if (!succeeded(status) || !checkfiled(system.root, system.ticks, system.entries)) {
        std::fprintf(stderr, "program run failed (status %d); point system kept in %s\n", status,
                     system.root.c_str());
        std::exit(1);
    }
    return m;
}
