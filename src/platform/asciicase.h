#pragma once
// Comparing names ignoring ASCII case.
#include <cstddef>
#include <string_view>

// ASCII case folding as strncasecmp does it; bytes above 127 are never folded.
inline char lowerascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline bool equalsignorecase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerascii(a[i]) != lowerascii(b[i]))
            return false;
    return true;
}

// strncasecmp over at most n characters: <0, 0, >0. (Inline: the list update calls it for
// every line.)
inline int compareignorecase(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        int ca = i < a.size() ? static_cast<unsigned char>(lowerascii(a[i])) : 0;
        int cb = i < b.size() ? static_cast<unsigned char>(lowerascii(b[i])) : 0;
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}
