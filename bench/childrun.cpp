/*
 * Runs one child process at a time and reports its wall time, CPU time and peak memory. Callers
 * judge the wait status with succeeded and reduce repeated results with median. The roots they
 * hand to keepuntilend gather in one process-wide list, which removekept empties.
 */
#include "childrun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

Measure runchild(const std::string &root, const std::vector<std::string> &argv, int &status) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        if (chdir(root.c_str()) != 0)
            _exit(126);
        setenv("GARVELIN_DRIVE_C", root.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // No PATH search happens and the directory has already changed, so a relative argv[0]
        // would be looked up from root.
        execv(args[0], args.data());
        _exit(127);
    }
    rusage usage{};
    // The usage covers this child, not a running total of earlier ones.
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.maxrsskb = usage.ru_maxrss;
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    m.cpuseconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return m;
}

bool succeeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string makeroot(const std::string &work) {
    std::string pattern = work + "/garvelin-bench-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern becomes the new path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

std::string selfpath() {
    return fs::read_symlink("/proc/self/exe").string();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    // {3, 1, 2} gives 2 and {1, 2, 4, 8} gives 3; values must not be empty.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {
std::vector<std::string> &keptroots() {
    static std::vector<std::string> roots;
    return roots;
}
} // namespace

void keepuntilend(const std::string &root) {
    keptroots().push_back(root);
}

void removekept() {
    for (const std::string &root : keptroots())
        fs::remove_all(root);
    keptroots().clear();
}
