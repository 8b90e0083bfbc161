/*
 * Starts programs with fork and execve and collects their wait status. The argument and
 * environment arrays are built before the fork, so the child only makes system calls until execve
 * replaces it. When chdir or execve fails there, the child exits with 127, and the caller learns
 * of it from waitprocess.
 */
#include "support/process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers borrow from `texts`, which must outlive them. execve needs the null at the end to
// find where the list stops.
std::vector<char *> pointers(const std::vector<std::string> &texts) {
    std::vector<char *> out;
    for (const std::string &text : texts)
        out.push_back(const_cast<char *>(text.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

pid_t startprocess(const std::vector<std::string> &argv, const std::string &cwd,
                   const std::vector<std::string> &env, const std::string &output) {
    // Allocating after the fork could hang, if another thread held the allocator's lock at that
    // moment.
    std::vector<char *> args = pointers(argv), environment = pointers(env);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The close-on-exec flag is not carried over by dup2, so the copies stay open in the program
    // while these originals go away.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(cwd.c_str()) != 0)
        _exit(127);
    execve(args[0], args.data(), environment.data());
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
}

pid_t startprocesswith(const std::vector<std::string> &argv, const std::string &cwd,
                       const std::vector<std::string> &env, int in, int out, int err) {
    std::vector<char *> args = pointers(argv), environment = pointers(env);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Moved above 2 first, so that setting one standard descriptor cannot close another's source.
    const int given[3] = {in, out, err};
    int moved[3];
    // With `in` 1 and `out` 0, for example, a direct dup2(1, 0) would overwrite descriptor 0
    // before it had been copied to 1.
    for (int fd = 0; fd < 3; ++fd)
        moved[fd] = given[fd] < 0 ? -1 : fcntl(given[fd], F_DUPFD_CLOEXEC, 3);
    for (int fd = 0; fd < 3; ++fd) {
        if (moved[fd] < 0)
            close(fd);
        else if (dup2(moved[fd], fd) < 0)
            _exit(127);
    }
    if (chdir(cwd.c_str()) != 0)
        _exit(127);
    execve(args[0], args.data(), environment.data());
    _exit(127);
}

int waitprocess(pid_t pid) {
    int status = -1;
    if (pid < 0)
        return -1;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

int runprocess(const std::vector<std::string> &argv, const std::string &cwd,
               const std::vector<std::string> &env, const std::string &output) {
    return waitprocess(startprocess(argv, cwd, env, output));
}

std::string programpath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    std::string directory;
    // Directories are tried in PATH order and the first executable match wins; empty entries are
    // skipped.
    while (std::getline(directories, directory, ':')) {
        std::string candidate = directory + "/" + name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}
