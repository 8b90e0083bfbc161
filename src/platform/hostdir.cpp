#include "platform/hostdir.h"

#include "platform/dosname.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

bool isregular(int dirfd, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_REG;
    struct stat st;
    return fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

std::int64_t nanoseconds(const timespec &t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

} // namespace

DirStamp dirstampof(const struct stat &st) {
    return DirStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
}

std::optional<std::vector<HostEntry>> readhostdirectory(const std::string &hostdir,
                                                        DirStamp *stamp) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(hostdir.c_str()), closedir);
    if (!dir)
        return std::nullopt;
    if (stamp) {
        struct stat st;
        if (fstat(dirfd(dir.get()), &st) != 0)
            return std::nullopt;
        *stamp = dirstampof(st);
    }
    std::vector<HostEntry> entries;
    while (const dirent *entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool named = searchablename(name) || usablelongname(name);
        entries.push_back(hostentry(std::move(name), named && isregular(dirfd(dir.get()), entry)));
    }
    return entries;
}

std::optional<DirStamp> hostdirstamp(const std::string &hostdir) {
    struct stat st;
    if (stat(hostdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return dirstampof(st);
}

bool searchablename(const std::string &name) {
    return !name.empty() && name[0] != '.' && valid83(name);
}

HostEntry hostentry(std::string name, bool regular) {
    bool searchable = regular && searchablename(name);
    bool longname = regular && !searchable && usablelongname(name);
    return {std::move(name), searchable, longname};
}

bool isregularfile(const std::string &host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string hostjoin(const std::string &dir, const std::string &name) {
    if (dir == ".")
        return name;
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

HostName splithostpath(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}
