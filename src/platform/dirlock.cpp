/*
 * Keeps one descriptor and one locked flag per distinct directory, keyed by device and inode, so
 * different paths to the same directory share one lock. A path goes through open first; the
 * identity it returns is what the other calls look up.
 */
#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DirectoryLocks::~DirectoryLocks() {
    for (const Opened &directory : opened)
        ::close(directory.fd); // frees its lock
}

std::optional<DirectoryIdentity> DirectoryLocks::open(Disk &disk, const std::string &hostdir) {
    int fd = disk.opendirectory(hostdir);
    if (fd < 0)
        return std::nullopt;
    // Asking the descriptor, not the path, ties the identity to the directory really opened, even
    // if the path is renamed meanwhile.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    DirectoryIdentity identity{static_cast<std::uint64_t>(st.st_dev),
                               static_cast<std::uint64_t>(st.st_ino)};
    if (find(identity) != nullptr)
        ::close(fd); // opened before: that descriptor carries its lock
    else
        opened.push_back({identity, fd, false});
    return identity;
}

// The pointer goes into the vector, so a later open that adds a directory may invalidate it.
DirectoryLocks::Opened *DirectoryLocks::find(const DirectoryIdentity &directory) {
    for (Opened &candidate : opened)
        if (candidate.identity == directory)
            return &candidate;
    return nullptr;
}

bool DirectoryLocks::held(const DirectoryIdentity &directory) const {
    for (const Opened &candidate : opened)
        if (candidate.identity == directory)
            return candidate.locked;
    return false;
}

// Locks do not nest: taking a held one again succeeds without calling `how`, and a single unlock
// then frees it.
LockResult DirectoryLocks::take(const DirectoryIdentity &directory, LockResult (*how)(int)) {
    Opened *found = find(directory);
    if (found == nullptr)
        return LockResult::failed;
    if (found->locked)
        return LockResult::taken;
    LockResult result = how(found->fd);
    found->locked = result == LockResult::taken;
    return result;
}

LockResult DirectoryLocks::trylock(const DirectoryIdentity &directory) {
    return take(directory, trylockexclusive);
}

LockResult DirectoryLocks::lock(const DirectoryIdentity &directory) {
    return take(directory, waitlockexclusive);
}

// The descriptor stays open, so the same identity can be locked again.
void DirectoryLocks::unlock(const DirectoryIdentity &directory) {
    Opened *found = find(directory);
    if (found != nullptr && found->locked) {
        ::flock(found->fd, LOCK_UN);
        found->locked = false;
    }
}
