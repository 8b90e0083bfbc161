#include "platform/dircache.h"

#include "platform/dosname.h"
#include "platform/dospath.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace {

// A settled listing is checked against the directory's time at every RECHECK_USES-th use, not
// at every use: a search for a free name looks up thousands of names in a row, and a stat of
// the directory per name would cost more than the lookups. A change by another program is seen
// at most that many uses later; the searches create exclusively, so a name taken meanwhile is
// only skipped.
constexpr int RECHECK_USES = 64;

struct CachedListing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};       // the directory's time as the listing knows it
    long long settleby = 0; // when the last change made by another program has settled
    bool settled = false;
    int uncheckeduses = 0; // uses left before the directory's time is checked again
    DirListing listing;
};

bool sametime(const timespec &a, const timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool samedirectory(const CachedListing &cached, const struct stat &st) {
    return cached.dev == st.st_dev && cached.ino == st.st_ino;
}

// The listings of this process. A pure cache of what is on disk, not state of a run, so a
// function-local static is used.
std::unordered_map<std::string, CachedListing> &cache() {
    static std::unordered_map<std::string, CachedListing> listings;
    return listings;
}

// The time each directory changed by this layer had just after its latest change, by device and
// inode: a listing first read while the directory still has that time knows of no change made
// by another program since, so it need not wait for one to settle.
std::map<std::pair<dev_t, ino_t>, timespec> &ownchanges() {
    static std::map<std::pair<dev_t, ino_t>, timespec> times;
    return times;
}

bool lastchangedbyus(const CachedListing &listing) {
    auto found = ownchanges().find({listing.dev, listing.ino});
    return found != ownchanges().end() && sametime(found->second, listing.mtime);
}

unsigned long &generation() {
    static unsigned long counter = 0;
    return counter;
}

bool issearchable(const std::string &name, bool regular) {
    return regular && name[0] != '.' && valid83(name);
}

bool isregular(int dirfd, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// The number of the lower-cased name `fold` under `names`' pattern; 0 when it has none.
long numberof(const std::string &fold, const NumberedNames &names) {
    constexpr std::size_t MOST_DIGITS = 18; // fits a long
    const std::string &prefix = names.prefix, &suffix = names.suffix;
    if (fold.size() <= prefix.size() + suffix.size() ||
        fold.compare(0, prefix.size(), prefix) != 0 ||
        fold.compare(fold.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::size_t digits = fold.size() - prefix.size() - suffix.size();
    const char *first = fold.data() + prefix.size();
    if (digits > MOST_DIGITS || digits < names.width || (digits > names.width && *first == '0') ||
        std::any_of(first, first + digits, [](char c) { return c < '0' || c > '9'; }))
        return 0;
    long n = 0;
    for (const char *c = first; c != first + digits; ++c)
        n = n * 10 + (*c - '0');
    return n;
}

bool anysearchable(const std::vector<DirEntry> &group) {
    return std::any_of(group.begin(), group.end(), [](const DirEntry &e) { return e.searchable; });
}

// Brings the numbered names up to date with the group of `fold` (empty when none is listed).
void renumber(const DirListing &listing, const std::string &fold,
              const std::vector<DirEntry> &group) {
    for (NumberedNames &names : listing.numbered) {
        long n = numberof(fold, names);
        if (n < 1)
            continue;
        auto at = std::lower_bound(names.numbers.begin(), names.numbers.end(), n);
        bool listed = at != names.numbers.end() && *at == n;
        bool present = anysearchable(group);
        if (present && !listed)
            names.numbers.insert(at, n);
        else if (!present && listed)
            names.numbers.erase(at);
    }
}

// Puts the entry `name` into the listing as it now is: present (searchable or not) or gone.
void setentry(DirListing &listing, const std::string &name, bool exists, bool searchable) {
    std::string fold = foldascii(name);
    std::vector<DirEntry> &group = listing.byfold[fold];
    auto at = std::lower_bound(group.begin(), group.end(), name,
                               [](const DirEntry &e, const std::string &n) { return e.name < n; });
    bool listed = at != group.end() && at->name == name;
    if (exists && listed)
        at->searchable = searchable;
    else if (exists)
        group.insert(at, {name, searchable});
    else if (listed)
        group.erase(at);
    renumber(listing, fold, group);
    if (group.empty())
        listing.byfold.erase(fold);
}

bool readlisting(const std::string &hostdir, CachedListing &out, long long &listedat) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    listedat = nanoseconds(now);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(hostdir.c_str()), closedir);
    if (!dir)
        return false;
    struct stat st;
    if (fstat(dirfd(dir.get()), &st) != 0)
        return false;
    out = CachedListing();
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mtime = st.st_mtim;
    while (const dirent *entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool regular = name[0] != '.' && isregular(dirfd(dir.get()), entry);
        setentry(out.listing, name, true, issearchable(name, regular));
    }
    return true;
}

// The last component of a host path.
std::string lastcomponent(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

long long nanoseconds(const timespec &t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

const DirListing *listdirectory(const std::string &hostdir, bool checked) {
    auto &listings = cache();
    auto found = listings.find(hostdir);
    if (!checked && found != listings.end() && found->second.settled &&
        found->second.uncheckeduses > 0) {
        --found->second.uncheckeduses;
        return &found->second.listing;
    }
    struct stat st;
    if (stat(hostdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ++generation();
        listings.erase(hostdir);
        return nullptr;
    }
    if (found != listings.end() && found->second.settled && samedirectory(found->second, st) &&
        sametime(found->second.mtime, st.st_mtim)) {
        found->second.uncheckeduses = RECHECK_USES;
        return &found->second.listing;
    }

    ++generation();
    CachedListing fresh;
    long long listedat;
    if (!readlisting(hostdir, fresh, listedat)) {
        listings.erase(hostdir);
        return nullptr;
    }
    // A directory unchanged since the listing known (changed, if at all, by this layer) keeps
    // the settling time of the last change made by another program; one last changed by this
    // layer has nothing to settle; any other change starts it.
    bool known = found != listings.end() && found->second.dev == fresh.dev &&
                 found->second.ino == fresh.ino && sametime(found->second.mtime, fresh.mtime);
    if (known)
        fresh.settleby = found->second.settleby;
    else if (!lastchangedbyus(fresh))
        fresh.settleby = nanoseconds(fresh.mtime) + SETTLE_NANOSECONDS;
    // A directory time in the future (a clock set back) cannot be shared by a later change.
    fresh.settled =
        fresh.settleby < listedat || nanoseconds(fresh.mtime) > listedat + SETTLE_NANOSECONDS;
    fresh.uncheckeduses = RECHECK_USES;
    CachedListing &slot = listings[hostdir];
    slot = std::move(fresh);
    return &slot.listing;
}

const std::vector<long> &listednumbers(const DirListing &listing, const std::string &prefix,
                                       const std::string &suffix, std::size_t width) {
    std::string foldedprefix = foldascii(prefix), foldedsuffix = foldascii(suffix);
    for (const NumberedNames &names : listing.numbered)
        if (names.prefix == foldedprefix && names.suffix == foldedsuffix && names.width == width)
            return names.numbers;
    NumberedNames names{foldedprefix, foldedsuffix, width, {}};
    for (const auto &[fold, group] : listing.byfold) {
        long n = numberof(fold, names);
        if (n >= 1 && anysearchable(group))
            names.numbers.push_back(n);
    }
    std::sort(names.numbers.begin(), names.numbers.end());
    listing.numbered.push_back(std::move(names));
    return listing.numbered.back().numbers;
}

bool mightexist(const std::string &hostdir) {
    auto parent = cache().find(hostparent(hostdir));
    std::string name = lastcomponent(hostdir);
    if (parent == cache().end() || name.empty() || name == "." || name == "..")
        return true;
    return listedspelling(parent->second.listing, name) != nullptr;
}

bool listedpresent(const DirListing &listing, const std::string &name) {
    auto group = listing.byfold.find(foldascii(name));
    if (group == listing.byfold.end())
        return false;
    return anysearchable(group->second);
}

const std::string *listedspelling(const DirListing &listing, const std::string &name) {
    auto group = listing.byfold.find(foldascii(name));
    if (group == listing.byfold.end())
        return nullptr;
    for (const DirEntry &entry : group->second)
        if (entry.name == name)
            return &entry.name;
    return &group->second.front().name;
}

unsigned long cachegeneration() {
    return generation();
}

namespace {

// Drops the cached listings of host directory `dir` that no longer match it on disk.
void dropchanged(const std::string &dir) {
    struct stat st;
    bool ok = stat(dir.c_str(), &st) == 0;
    std::erase_if(cache(), [&](const auto &item) {
        const CachedListing &cached = item.second;
        if (ok && samedirectory(cached, st))
            return !sametime(cached.mtime, st.st_mtim);
        return item.first == dir;
    });
}

// A directory or entry as it is now; `ok` false when it is not there.
struct Now {
    bool ok = false;
    struct stat st {};
};

Now lookat(const std::string &path, bool follow) {
    Now now;
    now.ok = (follow ? stat(path.c_str(), &now.st) : lstat(path.c_str(), &now.st)) == 0;
    return now;
}

// Gives the cached listings of host directory `dir` (found as `now`) the entries at the paths
// of `entries` (all in `dir`) as they were found, and the directory's new time.
void takeentries(const std::string &dir, const Now &now,
                 std::initializer_list<std::pair<const std::string *, Now>> entries) {
    if (now.ok)
        ownchanges()[{now.st.st_dev, now.st.st_ino}] = now.st.st_mtim;
    for (const auto &[path, entry] : entries) {
        std::string name = lastcomponent(*path);
        bool plainname = !name.empty() && name != "." && name != "..";
        bool searchable = entry.ok && issearchable(name, S_ISREG(entry.st.st_mode));
        auto &listings = cache();
        for (auto item = listings.begin(); item != listings.end();) {
            CachedListing &cached = item->second;
            bool same = now.ok && samedirectory(cached, now.st);
            if (same && plainname) {
                setentry(cached.listing, name, entry.ok, searchable);
                cached.mtime = now.st.st_mtim;
                cached.uncheckeduses = RECHECK_USES;
                ++item;
            } else if (same || item->first == dir) {
                item = listings.erase(item);
            } else {
                ++item;
            }
        }
    }
}

} // namespace

void beforechange(const std::string &path) {
    ++generation();
    dropchanged(hostparent(path));
}

void beforechange(const std::string &path, const std::string &other) {
    ++generation();
    std::string dir = hostparent(path), otherdir = hostparent(other);
    dropchanged(dir);
    if (otherdir != dir)
        dropchanged(otherdir);
}

void afterchange(const std::string &path) {
    ++generation();
    std::string dir = hostparent(path);
    takeentries(dir, lookat(dir, true), {{&path, lookat(path, false)}});
}

void afterrename(const std::string &from, const std::string &to) {
    ++generation();
    std::string fromdir = hostparent(from), todir = hostparent(to);
    Now tonow = lookat(todir, true);
    Now fromnow = fromdir == todir ? tonow : lookat(fromdir, true);
    Now target = lookat(to, false);
    // rename() leaves the old name only where both names were links to one file: a file with a
    // single link has it unless the old name is that very link.
    bool samelink = fromnow.ok && tonow.ok && fromnow.st.st_dev == tonow.st.st_dev &&
                    fromnow.st.st_ino == tonow.st.st_ino &&
                    lastcomponent(from) == lastcomponent(to);
    Now source = target.ok && target.st.st_nlink == 1 && !samelink ? Now{} : lookat(from, false);
    if (fromdir == todir) {
        takeentries(todir, tonow, {{&from, source}, {&to, target}});
    } else {
        takeentries(fromdir, fromnow, {{&from, source}});
        takeentries(todir, tonow, {{&to, target}});
    }
}

std::string hostjoin(const std::string &dir, const std::string &name) {
    if (dir == ".")
        return name;
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string hostparent(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string foldascii(const std::string &name) {
    std::string out = name;
    for (char &c : out)
        c = lowerascii(c);
    return out;
}
