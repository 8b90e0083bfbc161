#pragma once
// Child processes for tests that run many programs at once from several threads: fork and
// execve, with nothing between them that is unsafe after a fork.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Starts `argv` (argv[0] a full path) in directory `cwd` with exactly the environment `env`,
// standard input from /dev/null, standard output and error into the file `output` (created or
// emptied). Gives the process id, or -1.
pid_t startprocess(const std::vector<std::string> &argv, const std::string &cwd,
                   const std::vector<std::string> &env, const std::string &output);
// The same with the standard descriptors given: `in`, `out` and `err` become descriptors 0, 1 and
// 2 of the program, and one that is -1 is closed there.
pid_t startprocesswith(const std::vector<std::string> &argv, const std::string &cwd,
                       const std::vector<std::string> &env, int in, int out, int err);
// Waits for the process and gives its wait status.
int waitprocess(pid_t pid);
// startprocess and waitprocess.
int runprocess(const std::vector<std::string> &argv, const std::string &cwd,
               const std::vector<std::string> &env, const std::string &output);
// The full path of a program found in PATH, "" when there is none.
std::string programpath(const std::string &name);

// True once `done` holds, false when it has not within ten seconds.
template <typename Condition> bool waitfor(Condition done) {
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
