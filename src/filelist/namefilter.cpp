#include "filelist/namefilter.h"

#include <algorithm>
#include <array>

namespace {

constexpr int BITS_LOG2 = 23; // a million bytes: few false answers up to millions of entries
constexpr std::uint64_t BIT_MASK = (std::uint64_t{1} << BITS_LOG2) - 1;
constexpr std::size_t WORDS = (std::size_t{1} << BITS_LOG2) / 64;

// Three bit positions from one 64-bit FNV-1a hash of the field.
std::array<std::uint64_t, 3> positions(std::string_view field) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : field) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 29; // spread the last bytes into the high bits
    return {hash & BIT_MASK, (hash >> 21) & BIT_MASK, (hash >> 42) & BIT_MASK};
}

} // namespace

void NameFilter::reset(const std::string &list) {
    bits.assign(WORDS, 0);
    of = list;
}

void NameFilter::add(std::string_view field) {
    for (std::uint64_t bit : positions(field))
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool NameFilter::mayhold(std::string_view field) const {
    if (bits.empty())
        return true;
    const auto set = positions(field);
    return std::all_of(set.begin(), set.end(),
                       [&](std::uint64_t bit) { return (bits[bit / 64] >> (bit % 64)) & 1; });
}
