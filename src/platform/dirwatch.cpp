#include "platform/dirwatch.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t WATCHED = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

WatchEvent::Kind kindof(std::uint32_t mask) {
    if (mask & IN_CREATE)
        return WatchEvent::Kind::made;
    if (mask & IN_DELETE)
        return WatchEvent::Kind::gone;
    if (mask & IN_MOVED_TO)
        return WatchEvent::Kind::movedin;
    if (mask & IN_MOVED_FROM)
        return WatchEvent::Kind::movedout;
    // The directory itself removed, renamed or unmounted, the watch dropped, or events missed.
    return WatchEvent::Kind::lost;
}

// File systems that other hosts change too (network and cluster file systems, and FUSE, behind
// which any of them may be): their changes from elsewhere make no event.
bool sharedwithotherhosts(const char *dir) {
    struct statfs fs;
    if (statfs(dir, &fs) != 0)
        return true;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x73757245: // Coda
    case 0x01161970: // GFS2
    case 0x7461636F: // OCFS2
    case 0x0BD00BD0: // Lustre
        return true;
    default:
        return false;
    }
}

} // namespace

DirectoryWatch::~DirectoryWatch() {
    if (fd >= 0)
        ::close(fd);
}

int DirectoryWatch::watch(const std::string &dir) {
    if (fd < 0 && !unavailable) {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        unavailable = fd < 0;
    }
    const char *path = dir.empty() ? "." : dir.c_str();
    if (fd < 0 || sharedwithotherhosts(path))
        return -1;
    return inotify_add_watch(fd, path, WATCHED);
}

std::vector<WatchEvent> DirectoryWatch::take() {
    std::vector<WatchEvent> events;
    if (fd < 0)
        return events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: no more events
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            WatchEvent::Kind kind = kindof(event.mask);
            int watch = event.mask & IN_Q_OVERFLOW ? -1 : event.wd;
            events.push_back({watch, kind,
                              kind == WatchEvent::Kind::lost
                                  ? std::string()
                                  : std::string(name, strnlen(name, event.len))});
        }
    }
    return events;
}
