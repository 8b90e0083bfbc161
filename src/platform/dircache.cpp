#include "platform/dircache.h"

#include "platform/dosname.h"
#include "platform/dospath.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace {

// A listing taken within this time of the directory's last change may have missed a change
// stamped with the same time: it is read again at its next use.
constexpr long long SETTLE_NANOSECONDS = 50'000'000;

struct CachedListing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool settled = false;
    DirListing listing;
};

long long nanoseconds(const timespec &t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

bool sametime(const timespec &a, const timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The listings of this process. A pure cache of what is on disk, not state of a run, so a
// function-local static is used.
std::unordered_map<std::string, CachedListing> &cache() {
    static std::unordered_map<std::string, CachedListing> listings;
    return listings;
}

bool isregular(int dirfd, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool readlisting(const std::string &hostdir, CachedListing &out) {
    timespec listedat;
    clock_gettime(CLOCK_REALTIME, &listedat);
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
    out.settled = nanoseconds(st.st_mtim) + SETTLE_NANOSECONDS < nanoseconds(listedat);

    std::vector<DirEntry> &entries = out.listing.entries;
    while (const dirent *entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool searchable = name[0] != '.' && valid83(name) && isregular(dirfd(dir.get()), entry);
        entries.push_back({name, searchable});
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string key = foldascii(entries[i].name);
        out.listing.folded.emplace(key, i);
        if (entries[i].searchable)
            out.listing.searchable.insert(key);
    }
    return true;
}

} // namespace

const DirListing *listdirectory(const std::string &hostdir) {
    auto &listings = cache();
    struct stat st;
    if (stat(hostdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        listings.erase(hostdir);
        return nullptr;
    }
    auto found = listings.find(hostdir);
    if (found != listings.end() && found->second.settled && found->second.dev == st.st_dev &&
        found->second.ino == st.st_ino && sametime(found->second.mtime, st.st_mtim))
        return &found->second.listing;

    CachedListing fresh;
    if (!readlisting(hostdir, fresh)) {
        listings.erase(hostdir);
        return nullptr;
    }
    CachedListing &slot = listings[hostdir];
    slot = std::move(fresh);
    return &slot.listing;
}

void forgetdirectory(const std::string &hostdir) {
    auto &listings = cache();
    listings.erase(hostdir);
    struct stat st;
    if (stat(hostdir.c_str(), &st) != 0)
        return;
    std::erase_if(listings, [&](const auto &item) {
        return item.second.dev == st.st_dev && item.second.ino == st.st_ino;
    });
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

void forgetparent(const std::string &path) {
    forgetdirectory(hostparent(path));
}

std::string foldascii(const std::string &name) {
    std::string out = name;
    for (char &c : out)
        c = lowerascii(c);
    return out;
}
