#include "run/namefilter.h"

#include "platform/asciicase.h"

namespace {

// A million bytes: few false answers up to millions of entries.
constexpr std::size_t WORDS = std::size_t{1} << 17;

// The word of a field and its three bits in that word (one memory access per name), from one
// 64-bit FNV-1a hash of the field in lower case.
struct Bits {
    std::size_t word;
    std::uint64_t mask;
};

Bits bitsof(std::string_view field) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : field) {
        hash ^= static_cast<unsigned char>(lowerascii(c));
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 29; // spread the last bytes into the high bits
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
