#pragma once
// printf-style formatting into a std::string. The format is always a literal; texts that come
// from settings, tick files, listings or lists are only ever passed as arguments.
#include <cstdio>
#include <string>

template <typename... Args>
[[gnu::format(printf, 1, 0)]] std::string format(const char *fmt, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // One pass for the usual short texts, a second one only for a longer text.
    char shorttext[256];
    int n = std::snprintf(shorttext, sizeof shorttext, fmt, args...);
    if (n <= 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof shorttext)
        return std::string(shorttext, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
#pragma GCC diagnostic pop
    return out;
}
