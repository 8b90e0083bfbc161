#include "platform/signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace {

// Set by the handler, read at the safe points: the one thing a handler may safely write.
volatile std::sig_atomic_t stopsignal = 0;

extern "C" void askstop(int signal) {
    stopsignal = signal;
}

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Which of the standard descriptors are closed, asked in one call: poll marks a descriptor that
// is not open as invalid.
std::array<bool, 3> closedstandarddescriptors() {
    pollfd fds[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    std::array<bool, 3> closed{};
    int ready;
    do
        ready = poll(fds, 3, 0);
    while (ready < 0 && errno == EINTR);
    for (int i = 0; i < 3; ++i)
        closed[i] = ready >= 0 ? (fds[i].revents & POLLNVAL) != 0
                               : fcntl(fds[i].fd, F_GETFD) < 0 && errno == EBADF;
    return closed;
}

// Opens /dev/null on the closed descriptor `fd`; every lower one is open, so open gives `fd`.
bool opennull(int fd) {
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0)
        return false;
    if (opened != fd) {
        bool moved = dup2(opened, fd) == fd;
        close(opened);
        return moved;
    }
    return true;
}

} // namespace

bool preparestandardprocess() {
    // In order: opening /dev/null on a closed one gives the lowest free descriptor.
    std::array<bool, 3> closed = closedstandarddescriptors();
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (closed[fd] && !opennull(fd))
            return false;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = askstop;
    sigemptyset(&stop.sa_mask);
    // System calls go on after the handler: the run stops where it checks, not in the middle
    // of a write.
    stop.sa_flags = SA_RESTART;
    for (int signal : STOP_SIGNALS) {
        // One ignored by whoever started the run (nohup, a background job) stays ignored: it is
        // put back at once (one call in the usual case instead of a look and a set).
        struct sigaction found {};
        if (sigaction(signal, &stop, &found) == 0 && found.sa_handler == SIG_IGN)
            sigaction(signal, &found, nullptr);
    }
    return true;
}

int stoprequested() {
    return stopsignal;
}

const char *signalname(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void pausebriefly(int milliseconds) {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    nanosleep(&wait, nullptr); // a signal ends it early
}

void requeststop(int signal) {
    stopsignal = signal;
}
