/*
 * Counts the system calls of a program by running it under strace and parsing the summary table
 * that strace writes. findstrace supplies the binary's path, countsyscalls runs the command and
 * fills a SyscallCounts from the table, and synccalls adds up the sync family from those counts.
 * The table goes to a file beside the root directory, which is removed once it has been read.
 */
#include "stracecount.h"

#include "childrun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string findstrace() {
    const char *path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        std::string candidate = directory + "/strace";
        if (!directory.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

bool countsyscalls(const std::string &strace, const std::string &root,
                   const std::vector<std::string> &argv, const std::string &trace,
                   SyscallCounts &counts) {
    std::string output = root + ".strace";
    std::vector<std::string> command{strace, "-f", "-c", "-o", output};
    // With a filter, only the filtered calls stop the program (seccomp), so it runs about as
    // fast as without strace.
    if (!trace.empty()) {
        command.push_back("--seccomp-bpf");
        command.push_back("-e");
        command.push_back("trace=" + trace);
    }
    command.insert(command.end(), argv.begin(), argv.end());
    int status = 0;
    runchild(root, command, status);
    // The table: % time, seconds, usecs/call, calls, errors (may be blank), name; "total" last.
    std::ifstream table(output);
    bool found = false;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // Skips the heading and the dashed rules, whose first word is not a plain number. A row
        // with a blank errors column has exactly five words, so the name is taken from the end of
        // the row and not from a fixed position.
        if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos)
            continue;
        long calls = std::atol(words[3].c_str());
        if (words.back() == "total") {
            counts.total = calls;
            found = true;
        } else {
            counts.calls[words.back()] = calls;
        }
    }
    std::remove(output.c_str());
    // A filtered run may make none of the traced calls, so a table without a total counts as a
    // failure only when no filter was given.
    if (!succeeded(status) || (!found && trace.empty())) {
        std::fprintf(stderr, "strace run in %s failed (status %d)\n", root.c_str(), status);
        return false;
    }
    return true;
}

long synccalls(const SyscallCounts &counts) {
    long syncs = 0;
    for (const char *name : {"fsync", "fdatasync", "sync", "syncfs", "sync_file_range", "msync"})
        if (auto there = counts.calls.find(name); there != counts.calls.end())
            syncs += there->second;
    return syncs;
}
