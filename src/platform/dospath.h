#pragma once
// DOS-style paths on the host. "X:" at the start names a drive, mapped to the host directory in
// the environment variable GARVELIN_DRIVE_X; "\" and "/" both separate components (a run of them
// counts as one); without a drive a path that starts with a separator is absolute on the host,
// any other is relative to the current directory. Each existing component is found ignoring
// ASCII case (an exact match wins, else the first in name order); a missing component keeps its
// spelling.
#include <optional>
#include <string>
#include <string_view>

// Host path of a DOS-style path; none when the path names a drive that is not mapped.
std::optional<std::string> hostpath(const std::string &dospath);


// Both "\\" and "/" separate the components of a DOS-style path.
inline bool isseparator(char c) {
    return c == '\\' || c == '/';
}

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
