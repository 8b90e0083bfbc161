#include "run/namefilter.h"

namespace {

// A million bytes: few false answers up to millions of entries.
constexpr std::size_t WORDS = std::size_t{1} << 17;

// The word of a field and its three bits in that word (one memory access per name), from one
// 64-bit hash of the field's bytes with bit 5 set in each: that folds the letters to lower case,
// so fields equal ignoring case get the same bits (and so do a few others, which only costs a
// look at the list). A word of the field at a time, as this runs for every line of a list.
struct Bits {
    std::size_t word;
    std::uint64_t mask;
};

constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;

Bits bitsof(std::string_view field) {
    std::uint64_t hash = field.size();
    for (std::size_t at = 0; at < field.size(); at += 8) {
        std::uint64_t word = 0;
        for (std::size_t i = at; i < field.size() && i < at + 8; ++i)
            word |= std::uint64_t{static_cast<unsigned char>(field[i])} << (8 * (i - at));
        hash = (hash ^ (word | 0x2020202020202020ull)) * MULTIPLIER;
        hash ^= hash >> 32;
    }
    hash *= MULTIPLIER;
    hash ^= hash >> 29; // spread the high bits into the ones used below
    std::uint64_t mask = (std::uint64_t{1} << ((hash >> 17) & 63)) |
                         (std::uint64_t{1} << ((hash >> 23) & 63)) |
                         (std::uint64_t{1} << ((hash >> 29) & 63));
    return {static_cast<std::size_t>(hash >> 35) & (WORDS - 1), mask};
}

} // namespace

void NameFilter::reset(const std::string &list) {
    bits.assign(WORDS, 0);
    of = list;
}

void NameFilter::cannottell(const std::string &list) {
    bits.clear();
    of = list;
}

void NameFilter::add(std::string_view field) {
    if (bits.empty())
        return;
    Bits b = bitsof(field);
    bits[b.word] |= b.mask;
}

bool NameFilter::mayhold(std::string_view field) const {
    if (bits.empty())
        return true;
    Bits b = bitsof(field);
    return (bits[b.word] & b.mask) == b.mask;
}
