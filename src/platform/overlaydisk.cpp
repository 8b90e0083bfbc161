/*
 * Lays a run's file changes over the host's directories without making them there: written files
 * live in memory files, and renames and removals are only noted. The map `changed` holds a Node
 * for each touched name, under its directory and last name as splithostpath cuts them. Operations
 * ask node() first and turn to the plain Disk when it has nothing; place() is where Nodes are put
 * in. A host file is copied into memory when it is opened for a change that needs it or given a
 * new date. Failures set errno as the system calls would, so callers see the usual reasons.
 */
#include "platform/overlaydisk.h"

#include "platform/dosname.h"
#include "platform/hostdir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Made-up identities of the directories made in memory, far above those of real files.
constexpr std::uint64_t MADE_INODES = std::uint64_t{1} << 62;

// The flags of an open(2) that only create or follow a name: a file in memory has its name
// already.
constexpr int NAMING_FLAGS = O_CREAT | O_EXCL | O_NOFOLLOW | O_DIRECTORY;

// O_TRUNC counts even with read-only access, since it would empty the file.
bool writes(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC);
}

bool failwith(int error) {
    errno = error;
    return false;
}

} // namespace

// Descriptors handed out by reopen are separate opens, so they keep the contents alive after this
// one is closed.
OverlayDisk::Memory::~Memory() {
    ::close(fd);
}

// Looks up without inserting. A null result means that the host's own state counts for this name,
// which is different from a Node of kind removed: that one hides the host file.
OverlayDisk::Node *OverlayDisk::node(const std::string &host) {
    HostName at = splithostpath(host);
    auto dir = changed.find(at.dir);
    if (dir == changed.end())
        return nullptr;
    auto found = dir->second.find(at.name);
    return found == dir->second.end() ? nullptr : &found->second;
}

// Keeps Memory::names equal to the number of names that refer to the memory file. A rename places
// the new name first (1 becomes 2) and then overwrites the old one (back to 1).
void OverlayDisk::place(const std::string &host, Node made) {
    HostName at = splithostpath(host);
    Node &slot = changed[at.dir][at.name];
    if (slot.kind == Node::Kind::memory)
        --slot.memory->names;
    if (made.kind == Node::Kind::memory)
        ++made.memory->names;
    slot = std::move(made);
}

std::optional<struct stat> OverlayDisk::statofnode(const Node &at, bool follow) {
    switch (at.kind) {
    case Node::Kind::removed:
        errno = ENOENT;
        return std::nullopt;
    case Node::Kind::directory: {
        struct stat st {};
        st.st_mode = S_IFDIR | 0755;
        st.st_ino = at.inode;
        st.st_nlink = 2;
        return st;
    }
    case Node::Kind::memory:
        return openstatus(at.memory->fd);
    // The Disk calls are named outright to get past the overlay. After A is renamed to B, B's Node
    // points to the host file A while A itself is marked as removed, so an overlay look-up of A
    // would find nothing.
    case Node::Kind::host:
        return follow ? Disk::status(at.host) : Disk::linkstatus(at.host);
    }
    return std::nullopt;
}

std::optional<struct stat> OverlayDisk::linkstatus(const std::string &host) {
    const Node *at = node(host);
    return at ? statofnode(*at, false) : Disk::linkstatus(host);
}

std::optional<struct stat> OverlayDisk::status(const std::string &host) {
    const Node *at = node(host);
    return at ? statofnode(*at, true) : Disk::status(host);
}

std::optional<struct stat> OverlayDisk::openstatus(int fd) {
    std::optional<struct stat> st = Disk::openstatus(fd);
    // A file in memory has no link on any file system; it has as many as the names it has here.
    if (st)
        if (auto known = memories.find({st->st_dev, st->st_ino}); known != memories.end())
            if (std::shared_ptr<Memory> memory = known->second.lock())
                st->st_nlink = static_cast<nlink_t>(memory->names);
    return st;
}

bool OverlayDisk::isdirectory(const std::string &host) {
    std::optional<struct stat> st = status(host);
    return st && S_ISDIR(st->st_mode);
}

std::optional<std::vector<HostEntry>> OverlayDisk::readdirectory(const std::string &dir,
                                                                 DirStamp *stamp) {
    std::optional<std::vector<HostEntry>> entries;
    if (const Node *self = node(dir)) {
        if (self->kind != Node::Kind::directory) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        // A directory made here has no entries on the host; its whole content comes from `changed`
        // below.
        entries.emplace();
        if (stamp)
            *stamp = dirstampof(*statofnode(*self, false));
    } else if (!(entries = Disk::readdirectory(dir, stamp))) {
        return std::nullopt;
    }
    auto names = changed.find(dir);
    if (names == changed.end())
        return entries;
    for (const auto &change : names->second) {
        const std::string &name = change.first;
        const Node &at = change.second;
        // The host's entry goes first in every case, so a replaced file is not listed twice and a
        // removed one not at all. With A renamed to B, A is dropped and B is added.
        std::erase_if(*entries, [&](const HostEntry &entry) { return entry.name == name; });
        if (at.kind == Node::Kind::removed)
            continue;
        // Links are not followed, so a symbolic link is not listed as a regular file, just as in a
        // host listing.
        std::optional<struct stat> st = statofnode(at, false);
        bool named = searchablename(name) || usablelongname(name);
        entries->push_back(hostentry(name, named && st && S_ISREG(st->st_mode)));
    }
    return entries;
}

std::optional<DirStamp> OverlayDisk::directorystamp(const std::string &dir) {
    const Node *self = node(dir);
    if (!self)
        return Disk::directorystamp(dir);
    if (self->kind != Node::Kind::directory)
        return std::nullopt;
    return dirstampof(*statofnode(*self, false));
}

std::shared_ptr<OverlayDisk::Memory> OverlayDisk::created() {
    int fd = memfd_create("garvelin-dry-run", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto memory = std::make_shared<Memory>(fd);
    // The map holds only a weak reference, so it does not keep the file open; openstatus ignores
    // entries whose file is gone.
    if (std::optional<struct stat> st = Disk::openstatus(fd))
        memories[{st->st_dev, st->st_ino}] = memory;
    return memory;
}

// Copies a host file into a new memory file. The result is null when opening, reading, writing or
// the stat fails; a partial copy is never handed out.
std::shared_ptr<OverlayDisk::Memory> OverlayDisk::copied(const std::string &host) {
    int source = Disk::openfile(host, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return nullptr;
    std::shared_ptr<Memory> memory = created();
    char buffer[64 * 1024];
    ssize_t got = 0;
    // A short write counts as a failure too: it drops the copy, and the test of `memory` then ends
    // the loop.
    while (memory && (got = ::read(source, buffer, sizeof buffer)) > 0)
        if (::write(memory->fd, buffer, static_cast<std::size_t>(got)) != got)
            memory.reset();
    // The copy keeps the file's date, as the file itself would.
    std::optional<struct stat> st = Disk::openstatus(source);
    if (memory && (got < 0 || !st))
        memory.reset();
    if (memory) {
        // Set after the last write, which would itself change the date. The access time is left
        // alone.
        timespec times[2] = {{0, UTIME_OMIT}, st->st_mtim};
        futimens(memory->fd, times);
    }
    // Closing may change errno, and the caller is to see the value from before it.
    int error = errno;
    ::close(source);
    errno = error;
    return memory;
}

// Gives the memory file behind a name, making it by a copy on first need. The source is at.host,
// which after a rename is another path than `host`. Callers deal with made directories beforehand.
std::shared_ptr<OverlayDisk::Memory> OverlayDisk::inmemory(const std::string &host, Node &at) {
    if (at.kind == Node::Kind::memory)
        return at.memory;
    std::shared_ptr<Memory> memory = copied(at.kind == Node::Kind::host ? at.host : host);
    if (memory)
        place(host, Node{Node::Kind::memory, memory, "", 0});
    return memory;
}

// Opening through /proc gives a new open file with its own position, access mode and lock, which
// dup would share. The naming flags must go: O_NOFOLLOW would fail on the /proc link and O_EXCL on
// a name that exists. O_TRUNC stays and empties the memory file.
int OverlayDisk::reopen(const Memory &memory, int flags) {
    std::string self = "/proc/self/fd/" + std::to_string(memory.fd);
    return ::open(self.c_str(), (flags & ~NAMING_FLAGS) | O_CLOEXEC);
}

int OverlayDisk::openfile(const std::string &host, int flags, unsigned mode) {
    Node *at = node(host);
    std::optional<struct stat> there = linkstatus(host);
    if (!there) {
        // A Node here means that the name was removed: the host file may still exist, so the host
        // must not be asked. Without a Node the host's own open gives the error.
        if (!(flags & O_CREAT))
            return at ? (errno = ENOENT, -1) : Disk::openfile(host, flags, mode);
        std::shared_ptr<Memory> memory;
        if (!changeable(splithostpath(host).dir) || !(memory = created()))
            return -1;
        place(host, Node{Node::Kind::memory, memory, "", 0});
        return reopen(*memory, flags);
    }
    if ((flags & O_CREAT) && (flags & O_EXCL))
        return errno = EEXIST, -1;
    if (at && at->kind == Node::Kind::directory)
        return errno = EISDIR, -1;
    if (at && at->kind == Node::Kind::memory)
        return reopen(*at->memory, flags);
    // For a renamed file this is the path where the host still has it.
    const std::string &file = at ? at->host : host;
    if (!writes(flags))
        return Disk::openfile(file, flags, mode);
    // The host file is opened as asked, which changes nothing, so that it fails as it would.
    int probe = Disk::openfile(file, flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_APPEND));
    // The probe leaves out O_TRUNC, which would have emptied the real file, but keeps the access
    // mode, so a file without write permission fails here.
    if (probe < 0)
        return -1;
    ::close(probe);
    // A file opened for reading and writing is read here and never written: the host file
    // itself, for reading only (a write fails), spares copying arrived files into memory.
    if ((flags & O_ACCMODE) == O_RDWR && !(flags & (O_TRUNC | O_APPEND)))
        return Disk::openfile(file, (flags & ~O_ACCMODE) | O_RDONLY);
    // inmemory works on a Node, so an untouched name first gets one that points to its own host
    // file; `at` was null and is looked up anew.
    if (!at) {
        place(host, Node{Node::Kind::host, nullptr, host, 0});
        at = node(host);
    }
    std::shared_ptr<Memory> memory = inmemory(host, *at);
    return memory ? reopen(*memory, flags) : -1;
}

int OverlayDisk::openunnamedfile(const std::string &, int, unsigned) {
    // Writers make a hidden temporary file instead, which lives in memory like any other.
    errno = EOPNOTSUPP;
    return -1;
}

int OverlayDisk::opendirectory(const std::string &dir) {
    const Node *self = node(dir);
    // A host directory is opened for real, so a lock on it is shared with other runs.
    if (!self)
        return Disk::opendirectory(dir);
    if (self->kind != Node::Kind::directory)
        return errno = ENOTDIR, -1;
    // A directory made in memory is locked through a file of its own: no other run sees it.
    return reopen(*self->memory, O_RDONLY);
}

bool OverlayDisk::setmodified(const std::string &host, std::int64_t seconds,
                              std::int64_t nanoseconds) {
    if (!linkstatus(host))
        return false;
    Node *at = node(host);
    // As in openfile, an untouched name gets a Node first. The date then goes onto a copy in
    // memory, and the host file keeps its own.
    if (!at) {
        place(host, Node{Node::Kind::host, nullptr, host, 0});
        at = node(host);
    }
    if (at->kind == Node::Kind::directory)
        return true;
    std::shared_ptr<Memory> memory = inmemory(host, *at);
    timespec times[2] = {{0, UTIME_OMIT},
                         {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
    return memory && futimens(memory->fd, times) == 0;
}

// Tells whether names in `dir` could be made or removed, with errno set when not. Directories made
// here allow it without a check.
bool OverlayDisk::changeable(const std::string &dir) {
    if (const Node *self = node(dir); self && self->kind == Node::Kind::directory)
        return true;
    if (!isdirectory(dir))
        return failwith(ENOENT);
    // AT_EACCESS checks the effective user, as the kernel does for a real create or rename.
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A directory made here counts as being on the device of its nearest host parent. With "/in/new"
// made here, "/in/new" is passed over and "/in" gives the device. The climb stops at "." and "/",
// which splithostpath would return again for ever.
std::optional<std::uint64_t> OverlayDisk::device(const std::string &dir) {
    for (std::string at = dir;; at = splithostpath(at).dir) {
        if (!node(at))
            if (std::optional<struct stat> st = Disk::status(at))
                return st->st_dev;
        if (at == "." || at == "/" || at.empty())
            return std::nullopt;
    }
}

bool OverlayDisk::renamefile(const std::string &from, const std::string &to) {
    std::optional<struct stat> source = linkstatus(from);
    if (!source)
        return false;
    if (from == to)
        return true;
    if (S_ISDIR(source->st_mode))
        return failwith(EOPNOTSUPP); // a run moves files only
    std::optional<struct stat> target = linkstatus(to);
    if (target && S_ISDIR(target->st_mode))
        return failwith(EISDIR);
    HostName a = splithostpath(from), b = splithostpath(to);
    if (!changeable(a.dir) || !changeable(b.dir))
        return false;
    // A move between file systems fails as rename(2) does, although the overlay could carry it
    // out.
    if (device(a.dir) != device(b.dir))
        return failwith(EXDEV);
    // Two names of one file: rename(2) leaves both.
    if (target && target->st_dev == source->st_dev && target->st_ino == source->st_ino)
        return true;
    // The Node is copied, not moved out, because place(from) still needs the old slot to lower the
    // name count. An untouched file gets a Node with its host path, which later renames carry
    // along: after A to B to C, C still points to A.
    const Node *at = node(from);
    Node moved = at ? *at : Node{Node::Kind::host, nullptr, from, 0};
    place(to, std::move(moved));
    place(from, Node{});
    return true;
}

bool OverlayDisk::renamefilenoreplace(const std::string &from, const std::string &to) {
    // linkstatus does not follow links, so a dangling symbolic link at `to` also counts as
    // existing.
    if (linkstatus(to))
        return failwith(EEXIST);
    return renamefile(from, to);
}

bool OverlayDisk::linkfile(int, const std::string &) {
    // openunnamedfile gives out no nameless file, so none comes here to be named.
    return failwith(EOPNOTSUPP);
}

bool OverlayDisk::removefile(const std::string &host) {
    std::optional<struct stat> st = linkstatus(host);
    if (!st)
        return false;
    if (S_ISDIR(st->st_mode))
        return failwith(EISDIR);
    if (!changeable(splithostpath(host).dir))
        return false;
    // The entry is overwritten rather than erased: without a Node the host file would show again.
    place(host, Node{});
    return true;
}

bool OverlayDisk::makedir(const std::string &host) {
    if (linkstatus(host))
        return failwith(EEXIST);
    std::string parent = splithostpath(host).dir;
    if (!isdirectory(parent))
        return failwith(ENOENT);
    std::shared_ptr<Memory> lock;
    if (!changeable(parent) || !(lock = created()))
        return false;
    // The memory file serves only as the directory's lock and is not counted as a name. The rising
    // number gives each made directory an inode of its own.
    place(host, Node{Node::Kind::directory, std::move(lock), "", MADE_INODES + ++madeinodes});
    return true;
}
