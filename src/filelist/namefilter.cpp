#include "filelist/namefilter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;

std::uint64_t wordat(const char *bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ (word | 0x2020202020202020ull)) * MULTIPLIER;
    return hash ^ (hash >> 32);
}

// A 64-bit hash of the field's bytes with bit 5 set in each: that folds the letters to lower
// case, so fields equal ignoring case get the same hash. Eight bytes at a time (the last eight
// overlapping the ones before), as this runs for every entry line of a list.
std::uint64_t hashof(std::string_view field) {
    std::uint64_t hash = field.size();
    if (field.size() < 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < field.size(); ++i)
            word |= std::uint64_t{static_cast<unsigned char>(field[i])} << (8 * i);
        hash = mix(hash, word);
    } else {
        for (std::size_t at = 0; at + 8 < field.size(); at += 8)
            hash = mix(hash, wordat(field.data() + at));
        hash = mix(hash, wordat(field.data() + field.size() - 8));
    }
    return hash;
}

std::uint32_t hash32(std::string_view field) {
    return static_cast<std::uint32_t>(hashof(field) >> 32);
}

} // namespace

void NameFilter::start(const std::string &list, std::optional<FileStamp> stamp) {
    lists[list] = Names{{}, {}, 0, true, std::move(stamp)};
}

void NameFilter::addlisted(const std::string &list, std::string_view field) {
    if (!field.empty())
        lists[list].listed.push_back(hash32(field));
}

void NameFilter::seal(const std::string &list) {
    std::vector<std::uint32_t> &listed = lists[list].listed;
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    listed.shrink_to_fit();
}

void NameFilter::cannottell(const std::string &list) {
    Names &names = lists[list];
    names.tells = false;
    names.listed.clear();
    names.listed.shrink_to_fit();
}

void NameFilter::addqueued(const std::string &list, std::string_view field) {
    auto names = lists.find(list);
    if (names == lists.end() || !names->second.tells || field.empty())
        return;
    std::vector<std::uint32_t> &queued = names->second.queued;
    queued.push_back(hash32(field));
    // The newest few stay unsorted; then they join the sorted ones.
    std::size_t &sorted = names->second.queuedsorted;
    if (queued.size() - sorted > UNSORTED_QUEUED) {
        auto middle = queued.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::sort(middle, queued.end());
        std::inplace_merge(queued.begin(), middle, queued.end());
        sorted = queued.size();
    }
}

bool NameFilter::mayhold(const std::string &list, std::string_view field) const {
    auto names = lists.find(list);
    if (names == lists.end() || !names->second.tells || field.empty())
        return true;
    std::uint32_t hash = hash32(field);
    const std::vector<std::uint32_t> &listed = names->second.listed;
    const std::vector<std::uint32_t> &queued = names->second.queued;
    auto unsorted = queued.begin() + static_cast<std::ptrdiff_t>(names->second.queuedsorted);
    return std::binary_search(listed.begin(), listed.end(), hash) ||
           std::binary_search(queued.begin(), unsorted, hash) ||
           std::find(unsorted, queued.end(), hash) != queued.end();
}
