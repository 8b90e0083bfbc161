#include "filelist/namefilter.h"

#include <cstring>

#include "platform/asciicase.h"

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
// overlapping the ones before), as this runs for every entry line of a list; never 0.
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
    return hash | 1;
}

} // namespace

void NameFilter::expect(const std::vector<std::string> &wanted) {
    std::size_t size = 16;
    while (size < 8 * wanted.size())
        size *= 2;
    hashes.assign(size, 0);
    fields.assign(size, {});
    for (const std::string &field : wanted) {
        if (field.empty())
            continue;
        std::uint64_t hash = hashof(field);
        std::size_t slot = slotof(field, hash);
        hashes[slot] = hash;
        fields[slot] = field;
    }
    lists.clear();
}

void NameFilter::start(const std::string &list) {
    lists[list] = std::vector<bool>(hashes.size(), false);
}

void NameFilter::cannottell(const std::string &list) {
    lists[list] = std::nullopt;
}

std::size_t NameFilter::slotof(std::string_view field, std::uint64_t hash) const {
    std::size_t mask = hashes.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash >> 40) & mask;
    while (hashes[at] != 0 && (hashes[at] != hash || !equalsignorecase(fields[at], field)))
        at = (at + 1) & mask;
    return at;
}

void NameFilter::add(const std::string &list, std::string_view field) {
    auto held = lists.find(list);
    if (held == lists.end() || !held->second || field.empty())
        return;
    std::size_t slot = slotof(field, hashof(field));
    if (hashes[slot] != 0)
        (*held->second)[slot] = true;
}

bool NameFilter::mayhold(const std::string &list, std::string_view field) const {
    auto held = lists.find(list);
    if (held == lists.end() || !held->second || field.empty())
        return true;
    std::size_t slot = slotof(field, hashof(field));
    return hashes[slot] == 0 || (*held->second)[slot];
}

bool NameFilter::wants(std::string_view field) const {
    return !field.empty() && hashes[slotof(field, hashof(field))] != 0;
}
