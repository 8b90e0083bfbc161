#include "platform/hostdir.h"

#include "platform/asciicase.h"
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

} // namespace

std::optional<std::vector<HostEntry>> readhostdirectory(const std::string &hostdir) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(hostdir.c_str()), closedir);
    if (!dir)
        return std::nullopt;
    std::vector<HostEntry> entries;
    while (const dirent *entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool searchable = name[0] != '.' && valid83(name) && isregular(dirfd(dir.get()), entry);
        entries.push_back({std::move(name), searchable});
    }
    return entries;
}

std::optional<std::string> otherspelling(const std::string &dir, const std::string &name) {
    std::optional<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(dir.c_str()), closedir);
    if (!listing)
        return found;
    while (const dirent *entry = readdir(listing.get())) {
        std::string_view candidate = entry->d_name;
        if (equalsignorecase(candidate, name) && (!found || candidate < *found))
            found = std::string(candidate);
    }
    return found;
}

std::string hostjoin(const std::string &dir, const std::string &name) {
    if (dir == ".")
        return name;
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}
