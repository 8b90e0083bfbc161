#pragma once
// Which name fields the all-files lists hold: it says for certain when a file is not listed, so
// that only a file that may be listed costs a look at the list itself. Each list is read for it
// once, and then holds a 32-bit hash of each name field (compared ignoring case) of its lines and
// of the entries queued for it: a small sorted table per list, so that a burst of ticks into a
// few lists reads each list once, not once per stage. A name whose hash a list holds may be
// listed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dosfs.h"

class NameFilter {
  public:
    // True when the filter stands for the list `list` (see start and cannottell).
    bool stands(const std::string &list) const { return lists.contains(list); }
    // Stands for the list `list`, which holds no name yet; `stamp`: the list's as read.
    void start(const std::string &list, std::optional<FileStamp> stamp);
    // A name field of a line of the list as read (between start and seal).
    void addlisted(const std::string &list, std::string_view field);
    // The read of the list is done.
    void seal(const std::string &list);
    // Stands for the list `list` without knowing its names: every name may be listed.
    void cannottell(const std::string &list);
    // A name field of an entry queued for the list; nothing for a list the filter does not stand
    // for.
    void addqueued(const std::string &list, std::string_view field);
    // False when no line of the list nor entry queued for it has this name field; true for a
    // list the filter does not stand for.
    bool mayhold(const std::string &list, std::string_view field) const;
    // The list's stamp as read, for a list the filter stands for.
    const std::optional<FileStamp> &stamp(const std::string &list) const {
        return lists.at(list).stamp;
    }
    // Forgets the list: the filter no longer stands for it.
    void forget(const std::string &list) { lists.erase(list); }

  private:
    static constexpr std::size_t UNSORTED_QUEUED = 32;
    struct Names {
        std::vector<std::uint32_t> listed; // sorted once sealed
        // Those of the queued entries: sorted up to `queuedsorted`, in the order queued after.
        std::vector<std::uint32_t> queued;
        std::size_t queuedsorted = 0;
        bool tells = true; // false: every name may be listed
        std::optional<FileStamp> stamp;
    };
    std::unordered_map<std::string, Names> lists;
};
