#include "platform/disk.h"

#include "platform/asciicase.h"
#include "platform/contenthash.h"
#include "platform/dosname.h"
#include "platform/dospath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What lstat tells of a host path, taken once for each host path in `looks` when it is given.
template <typename Looks>
std::optional<struct stat> lookat(Disk &disk, const std::string &host, Looks *looks) {
    if (!looks)
        return disk.linkstatus(host);
    auto [at, added] = looks->try_emplace(host);
    if (added)
        at->second = disk.linkstatus(host);
    return at->second;
}

// The host path of a DOS-style path as written.
std::string aswritten(const DosPathParts &parts) {
    std::string written = parts.start;
    for (const std::string &name : parts.components)
        written = hostjoin(written, name);
    return written;
}

bool renamewithoutreplacing(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without RENAME_NOREPLACE: a hard link never replaces an existing name.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // In the fallback the file has both names for a moment. When the old one cannot be removed,
    // the new one is taken back so that the failed rename does not leave two.
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

// The entry for the file `name` made at host path `host`; `regular` when it is known to be a
// regular file, else it is looked at.
HostEntry madeentry(Disk &disk, const std::string &name, const std::string &host, bool regular) {
    auto isregular = [&] {
        std::optional<struct stat> st = disk.linkstatus(host);
        return st && S_ISREG(st->st_mode);
    };
    bool named = searchablename(name) || usablelongname(name);
    return hostentry(name, named && (regular || isregular()));
}

} // namespace

std::optional<Disk::Found> Disk::find(const std::string &dospath) {
    std::optional<DosPathParts> parts = dospathparts(dospath);
    if (!parts)
        return std::nullopt;
    return resolve(parts->start, parts->components, parts->components.size());
}

std::vector<std::optional<Disk::Found>> Disk::findall(const std::vector<std::string> &dospaths) {
    Looks looks;
    std::vector<std::optional<Found>> found;
    found.reserve(dospaths.size());
    for (const std::string &dospath : dospaths) {
        std::optional<DosPathParts> parts = dospathparts(dospath);
        // An unmapped drive still gets its empty place, so result i belongs to path i.
        if (!parts)
            found.push_back(std::nullopt);
        else if (std::optional<Found> missing =
                     missingfromlisting(parts->start, parts->components, looks))
            found.push_back(std::move(missing));
        else
            found.push_back(
                resolve(parts->start, parts->components, parts->components.size(), &looks));
    }
    return found;
}

std::optional<Disk::Found> Disk::missingfromlisting(const std::string &start,
                                                    const std::vector<std::string> &components,
                                                    Looks &looks) {
    // No last name to compare, or one that is not matched by spelling: these go to the full
    // look-up.
    if (components.empty() || components.back() == "." || components.back() == "..")
        return std::nullopt;
    const std::string &name = components.back();
    Found dir = resolve(start, components, components.size() - 1, &looks);
    const std::vector<HostEntry> *list =
        dir.status && S_ISDIR(dir.status->st_mode) ? entries(dir.path, *dir.status) : nullptr;
    // A match in any spelling, the exact one included, is left to `resolve`, which chooses between
    // spellings. So is a parent that is missing, unreadable or not itself a directory.
    if (!list || std::any_of(list->begin(), list->end(), [&](const HostEntry &entry) {
            return equalsignorecase(entry.name, name);
        }))
        return std::nullopt;
    return Found{hostjoin(dir.path, name), std::nullopt, dir.status};
}

std::optional<std::string> Disk::hostpath(const std::string &dospath) {
    std::optional<Found> found = find(dospath);
    if (!found)
        return std::nullopt;
    // A path is given even when nothing is there, so callers can use it as the target of a create
    // or rename.
    return std::move(found->path);
}

int Disk::openaswritten(const std::string &dospath, int flags, std::string *opened) {
    return openpath(dospath, flags, opened, false);
}

int Disk::open(const std::string &dospath, int flags, std::string *opened) {
    return openpath(dospath, flags, opened, true);
}

int Disk::openpath(const std::string &dospath, int flags, std::string *opened, bool spellings) {
    std::optional<DosPathParts> parts = dospathparts(dospath);
    if (!parts)
        return -1;
    std::string written = aswritten(*parts);
    int fd = openfile(written, flags);
    if (fd < 0 && spellings && (errno == ENOENT || errno == ENOTDIR)) {
        int error = errno;
        // The open has just found nothing at the path as written; the look-up takes that in
        // place of its own lstat there. (A dangling symbolic link, which lstat would find, leads
        // the look-up to the same path.)
        Looks looks{{written, std::nullopt}};
        std::string found =
            resolve(parts->start, parts->components, parts->components.size(), &looks).path;
        if (found == written)
            errno = error;
        else
            fd = openfile(written = std::move(found), flags);
    }
    if (fd >= 0 && opened)
        *opened = std::move(written);
    return fd;
}

Disk::Found Disk::resolve(const std::string &start, const std::vector<std::string> &components,
                          std::size_t count, Looks *looks) {
    std::string written = start;
    for (std::size_t i = 0; i < count; ++i)
        written = hostjoin(written, components[i]);
    if (count > 0)
        if (std::optional<Found> known = watchedlookup(written))
            return std::move(*known);
    // A path that exists as written has every component as written, and an exact match wins.
    std::optional<struct stat> status = lookat(*this, written, looks);
    if (status || count == 0)
        return {std::move(written), status};
    Found dir = resolve(start, components, count - 1, looks);
    const std::string &name = components[count - 1];
    std::string asgiven = hostjoin(dir.path, name);
    // Below a directory found in another spelling, the name may be there as written.
    if (asgiven != written)
        status = lookat(*this, asgiven, looks);
    if (status || name == "." || name == "..")
        return {std::move(asgiven), status, dir.status};
    std::string spelt = hostjoin(dir.path, spelling(dir, name));
    if (spelt != asgiven)
        status = lookat(*this, spelt, looks);
    return {std::move(spelt), status, dir.status};
}

std::optional<Disk::Found> Disk::watchedlookup(const std::string &written) {
    HostName split = splithostpath(written);
    if (split.name.empty() || split.name == "." || split.name == "..")
        return std::nullopt;
    auto kept = listings.find(split.dir);
    // A name that the listing holds as written is looked at as written: when it is there, it
    // wins whatever the events say.
    if (kept == listings.end() || kept->second.watch < 0 || kept->second.position(split.name))
        return std::nullopt;
    takewatchevents();
    kept = listings.find(split.dir);
    if (kept == listings.end())
        return std::nullopt;
    Listing &listing = kept->second;
    // An exact match wins, else the first other spelling; only a name that is there is looked at.
    std::string spelt = listing.spelling(split.name);
    std::string path = hostjoin(split.dir, spelt);
    std::optional<struct stat> status;
    if (spelt != split.name) // another spelling: an entry of the listing
        status = linkstatus(path);
    if (status)
        return Found{std::move(path), status};
    return Found{std::move(path), std::nullopt, listing.directorystatus()};
}

std::string Disk::spelling(const Found &dir, const std::string &name) {
    // Where lstat found nothing there is no directory to read.
    if (!dir.status)
        return name;
    if (!entries(dir.path, *dir.status))
        return name;
    return listings.at(dir.path).spelling(name);
}

namespace {

std::string lowered(std::string name) {
    for (char &c : name)
        c = lowerascii(c);
    return name;
}

} // namespace

std::uint64_t Disk::Listing::keyof(const std::string &name) {
    return contenthash(lowered(name));
}

std::optional<std::size_t> Disk::Listing::position(const std::string &name) {
    if (!indexed) {
        index.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (Slot &slot = index[keyof(entries[i].name)]; slot.count++ == 0)
                slot.position = static_cast<std::uint32_t>(i);
        indexed = true;
    }
    auto found = index.find(keyof(name));
    if (found == index.end())
        return std::nullopt;
    if (entries[found->second.position].name == name)
        return found->second.position;
    if (found->second.count > 1)
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return i;
    return std::nullopt;
}

std::string Disk::Listing::spelling(const std::string &name) {
    if (position(name))
        return name;
    auto found = index.find(keyof(name));
    if (found == index.end())
        return name;
    // Two forms whose keys are equal by chance are told apart here.
    if (found->second.count == 1) {
        const std::string &only = entries[found->second.position].name;
        return equalsignorecase(only, name) ? only : name;
    }
    const std::string *first = nullptr;
    for (const HostEntry &entry : entries)
        if (equalsignorecase(entry.name, name) && (!first || entry.name < *first))
            first = &entry.name;
    return first ? *first : name;
}

bool Disk::Listing::forget(const std::string &name) {
    std::optional<std::size_t> at = position(name);
    if (!at)
        return false;
    std::size_t gone = *at, last = entries.size() - 1;
    bool searchable = entries[gone].searchable;
    std::uint64_t key = keyof(name);
    auto slot = index.find(key);
    if (--slot->second.count == 0) {
        index.erase(slot);
    } else if (slot->second.position == gone) {
        // Another entry of the same key stands for it.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (i != gone && keyof(entries[i].name) == key) {
                slot->second.position = static_cast<std::uint32_t>(i);
                break;
            }
    }
    // The last entry takes its place.
    if (gone != last) {
        entries[gone] = std::move(entries[last]);
        if (Slot &moved = index.at(keyof(entries[gone].name)); moved.position == last)
            moved.position = static_cast<std::uint32_t>(gone);
    }
    entries.pop_back();
    // An inbound emptied by a burst gives back the room of the names it held.
    if (entries.capacity() > 1024 && entries.size() < entries.capacity() / 4)
        entries.shrink_to_fit();
    return searchable;
}

struct stat Disk::Listing::directorystatus() const {
    struct stat st {};
    st.st_mode = S_IFDIR;
    st.st_dev = static_cast<dev_t>(stamp.device);
    st.st_ino = static_cast<ino_t>(stamp.inode);
    st.st_size = static_cast<off_t>(stamp.size);
    return st;
}

void Disk::Listing::add(HostEntry made) {
    if (std::optional<std::size_t> at = position(made.name)) {
        entries[*at] = std::move(made);
        return;
    }
    if (Slot &slot = index[keyof(made.name)]; slot.count++ == 0)
        slot.position = static_cast<std::uint32_t>(entries.size());
    entries.push_back(std::move(made));
}

void Disk::Listing::expect(WatchEvent::Kind kind, const std::string &name, bool told) {
    // Another process may have changed the directory between the look at its stamp and the new
    // one: without a watch, the listing is no longer what a read would give.
    if (watch < 0)
        exact = false;
    else if (told)
        expected.emplace_back(kind, name);
}

const std::vector<HostEntry> *Disk::entries(const std::string &dir) {
    if (Listing *kept = current(dir))
        return &kept->entries;
    return read(dir);
}

const std::vector<HostEntry> *Disk::entries(const std::string &dir, const struct stat &status) {
    // A symbolic link's own stat is not the directory's.
    if (!S_ISDIR(status.st_mode))
        return entries(dir);
    if (Listing *kept = current(dir, dirstampof(status)))
        return &kept->entries;
    return read(dir);
}

// Skips the stamp check but still replaces the kept listing, so later calls to `entries` profit
// from this read.
const std::vector<HostEntry> *Disk::freshentries(const std::string &dir) {
    return read(dir);
}

const std::vector<HostEntry> *Disk::scanentries(const std::string &dir, const struct stat &status) {
    // A change by another process within the clock's tick may keep the stamp; its event shows.
    takewatchevents();
    auto kept = listings.find(dir);
    // A symbolic link's own stat is not the directory's.
    std::optional<DirStamp> now =
        S_ISDIR(status.st_mode) ? std::optional(dirstampof(status)) : std::nullopt;
    if (kept != listings.end() && kept->second.exact)
        if (Listing *current = this->current(dir, now))
            return &current->entries;
    return readaftertaking(dir);
}

const std::vector<HostEntry> *Disk::read(const std::string &dir) {
    // The events so far belong to the listing this read replaces.
    takewatchevents();
    return readaftertaking(dir);
}

const std::vector<HostEntry> *Disk::readaftertaking(const std::string &dir) {
    ++reads;
    // A directory is watched at every read: the watch, set before the read, tells of every
    // change after it, so that neither a change nor a look-up in it needs a look at the
    // directory.
    int watching = watchdirectory(dir);
    // The clock's tick before the stamp is taken: a directory changed before it shows any later
    // change in its stamp.
    std::int64_t tick = filetimetick();
    DirStamp stamp;
    std::optional<std::vector<HostEntry>> got = readdirectory(dir, &stamp);
    if (!got) {
        listings.erase(dir);
        return nullptr;
    }
    Listing &listing = listings[dir] = Listing{};
    listing.stamp = stamp;
    listing.entries = std::move(*got);
    listing.watch = watching;
    if (watching >= 0)
        watched[watching].insert(dir);
    listing.exact = watching >= 0 || settledbefore(stamp.modified, stamp.changed, tick);
    return &listing.entries;
}

void Disk::takewatchevents() {
    for (const WatchEvent &event : watches.take()) {
        if (event.watch < 0) {
            std::erase_if(listings, [](const auto &kept) { return kept.second.watch >= 0; });
            continue;
        }
        auto dirs = watched.find(event.watch);
        if (dirs == watched.end())
            continue;
        for (const std::string &dir : dirs->second) {
            auto kept = listings.find(dir);
            if (kept == listings.end() || kept->second.watch != event.watch)
                continue;
            // Only the next of the Disk's own changes is expected here; anything else means a
            // change the listing lacks.
            std::deque<std::pair<WatchEvent::Kind, std::string>> &expected = kept->second.expected;
            if (!expected.empty() && expected.front().first == event.kind &&
                expected.front().second == event.name)
                expected.pop_front();
            else
                listings.erase(kept);
        }
    }
}

Disk::Listing *Disk::current(const std::string &dir, std::optional<DirStamp> now) {
    auto kept = listings.find(dir);
    if (kept == listings.end())
        return nullptr;
    if (!now)
        now = directorystamp(dir);
    if (now && *now == kept->second.stamp)
        return &kept->second;
    // A watched listing has had every change in its directory told, when the path still leads
    // to that directory; it takes the new stamp.
    if (now && kept->second.watch >= 0) {
        takewatchevents();
        kept = listings.find(dir);
        if (kept == listings.end())
            return nullptr;
        DirStamp &stamp = kept->second.stamp;
        if (now->device == stamp.device && now->inode == stamp.inode) {
            stamp = *now;
            return &kept->second;
        }
    }
    listings.erase(kept);
    return nullptr;
}

Disk::Listing *Disk::tochange(const std::string &dir, std::optional<DirStamp> now) {
    // A watched listing is taken as it is: its watch tells of any other change at its next look.
    auto kept = listings.find(dir);
    if (kept != listings.end() && kept->second.watch >= 0)
        return &kept->second;
    return current(dir, now);
}

Result<void> Disk::change(const std::string &gone, const std::string &made, bool moved,
                          const std::function<bool()> &operation, std::optional<DirStamp> madedir) {
    HostName from = gone.empty() ? HostName{} : splithostpath(gone);
    HostName to = made.empty() ? HostName{} : splithostpath(made);
    syncheld();
    bool samedir = !gone.empty() && !made.empty() && from.dir == to.dir;
    Listing *fromlisting = gone.empty() ? nullptr : tochange(from.dir);
    Listing *tolisting = samedir ? fromlisting : made.empty() ? nullptr : tochange(to.dir, madedir);
    bool done = operation();
    int error = errno;
    if (!done) {
        // These operations change nothing when they fail. A name refused as taken shows that
        // the listing missed it, so that directory is read again before the next choice.
        if (tolisting && error == EEXIST)
            listings.erase(to.dir);
        errno = error;
        return systemfailure(error);
    }
    ++changecount;
    if (syncs) {
        if (!gone.empty())
            unsynced.insert(from.dir);
        if (!made.empty())
            unsynced.insert(to.dir);
    }
    bool regular = fromlisting && fromlisting->forget(from.name);
    if (fromlisting)
        fromlisting->expect(moved ? WatchEvent::Kind::movedout : WatchEvent::Kind::gone, from.name);
    if (tolisting) {
        // Opening a file that is there already makes no entry.
        bool told = moved || !tolisting->position(to.name);
        tolisting->add(madeentry(*this, to.name, made, regular));
        tolisting->expect(moved ? WatchEvent::Kind::movedin : WatchEvent::Kind::made, to.name,
                          told);
    }
    restamp(from.dir, fromlisting);
    if (!samedir)
        restamp(to.dir, tolisting);
    errno = error;
    return succeeded();
}

void Disk::syncheld() {
    // The records that announce a change are on the disk before it.
    if (held >= 0)
        syncfile(std::exchange(held, -1));
}

void Disk::restamp(const std::string &dir, Listing *listing) {
    // A watched listing keeps the stamp of its read: its watch tells of the changes.
    if (!listing || listing->watch >= 0)
        return;
    if (std::optional<DirStamp> stamp = directorystamp(dir))
        listing->stamp = *stamp;
    else
        listings.erase(dir);
}

Result<void> Disk::rename(const std::string &from, const std::string &to) {
    return rename(from, Found{to, std::nullopt});
}

Result<void> Disk::rename(const std::string &from, const Found &to) {
    // A symbolic link's own stat is not the directory's.
    std::optional<DirStamp> todir;
    if (to.directory && S_ISDIR(to.directory->st_mode))
        todir = dirstampof(*to.directory);
    return change(
        from, to.path, true, [&] { return renamefile(from, to.path); }, todir);
}

Result<void> Disk::renamenoreplace(const std::string &from, const std::string &to) {
    return change(from, to, true, [&] { return renamefilenoreplace(from, to); });
}

Result<void> Disk::linkopenfile(int fd, const std::string &to) {
    return change("", to, false, [&] { return linkfile(fd, to); });
}

Result<void> Disk::remove(const std::string &path) {
    return change(path, "", false, [&] { return removefile(path); });
}

Result<void> Disk::makedirectory(const std::string &path) {
    return change("", path, false, [&] { return makedir(path); });
}

int Disk::create(const std::string &path, int flags, unsigned mode,
                 std::optional<DirStamp> directory, bool there) {
    int fd = -1;
    if (there && !(flags & O_EXCL)) {
        syncheld(); // a change of the file's bytes
        fd = openfile(path, flags & ~O_CREAT);
        if (fd >= 0 || errno != ENOENT)
            return fd;
    }
    change(
        "", path, false,
        [&] {
            fd = openfile(path, flags, mode);
            return fd >= 0;
        },
        directory);
    return fd;
}

Result<void> Disk::syncfile(int fd) {
    if (!syncs || fdatasync(fd) == 0)
        return succeeded();
    return systemfailure();
}

Result<void> Disk::syncdirectory(const std::string &dir) {
    if (!syncs)
        return succeeded();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemfailure();
    bool synced = fsync(fd) == 0;
    int error = errno;
    ::close(fd);
    return synced ? succeeded() : systemfailure(error);
}

Result<void> Disk::syncchanges() {
    Result<void> all = succeeded();
    std::uint64_t now = changecount;
    for (const std::string &dir : std::exchange(unsynced, {}))
        if (Result<void> done = syncdirectory(dir); !done && all)
            all = done;
    if (all)
        syncedcount = now;
    return all;
}

Result<void> Disk::syncchangesfor(const std::vector<std::string> &paths) {
    Result<void> all = succeeded();
    // One look-up for each DOS directory of the paths (a burst's files share a few).
    std::set<std::string> directories;
    for (const std::string &path : paths) {
        if (unsynced.empty())
            break;
        if (!directories.insert(path.substr(0, path.find_last_of("\\/:") + 1)).second)
            continue;
        std::optional<std::string> host = hostpath(path);
        if (!host)
            continue;
        for (std::string dir = splithostpath(*host).dir;; dir = splithostpath(dir).dir) {
            if (unsynced.erase(dir))
                if (Result<void> done = syncdirectory(dir); !done && all)
                    all = done;
            if (dir == "." || dir == "/")
                break;
        }
    }
    if (all && unsynced.empty())
        syncedcount = changecount;
    return all;
}

std::optional<struct stat> Disk::linkstatus(const std::string &host) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> Disk::status(const std::string &host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<struct stat> Disk::openstatus(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<std::vector<HostEntry>> Disk::readdirectory(const std::string &dir, DirStamp *stamp) {
    return readhostdirectory(dir, stamp);
}

std::optional<DirStamp> Disk::directorystamp(const std::string &dir) {
    return hostdirstamp(dir);
}

int Disk::openfile(const std::string &host, int flags, unsigned mode) {
    return ::open(host.c_str(), flags, static_cast<mode_t>(mode));
}

int Disk::openunnamedfile(const std::string &dir, int flags, unsigned mode) {
    // Naming goes through /proc/self/fd, as linking an unnamed file needs no privilege then.
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(dir.empty() ? "." : dir.c_str(), flags | O_TMPFILE, static_cast<mode_t>(mode));
}

int Disk::opendirectory(const std::string &dir) {
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool Disk::setmodified(const std::string &host, std::int64_t seconds, std::int64_t nanoseconds) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    return utimensat(AT_FDCWD, host.c_str(), times, 0) == 0;
}

int Disk::watchdirectory(const std::string &dir) {
    return watches.watch(dir);
}

bool Disk::renamefile(const std::string &from, const std::string &to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Disk::renamefilenoreplace(const std::string &from, const std::string &to) {
    return renamewithoutreplacing(from, to);
}

bool Disk::linkfile(int fd, const std::string &to) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool Disk::removefile(const std::string &host) {
    return unlink(host.c_str()) == 0;
}

bool Disk::makedir(const std::string &host) {
    return mkdir(host.c_str(), 0777) == 0;
}
