#pragma once
// The system calls of one run of a program, counted by `strace -f -c`.
#include <map>
#include <string>
#include <vector>

struct SyscallCounts {
    long total = 0;
    std::map<std::string, long> calls; // by system call name
};

// The strace binary on the PATH, "" when there is none.
std::string findstrace();

// Runs `argv` in `root` under strace (with `-e trace=` followed by `trace` unless it is empty)
// and counts its calls; false (and a message) when the run or its count failed.
bool countsyscalls(const std::string &strace, const std::string &root,
                   const std::vector<std::string> &argv, const std::string &trace,
                   SyscallCounts &counts);

// The syncs counted: fsync, fdatasync, sync, syncfs, sync_file_range and msync calls.
constexpr const char *SYNC_CALLS = "fsync,fdatasync,sync,syncfs,sync_file_range,msync";
long synccalls(const SyscallCounts &counts);
