#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

std::string format(const char *fmt, ...) {
    // One pass for the usual short texts, a second one only for a longer text.
    char shorttext[256];
    std::va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(shorttext, sizeof shorttext, fmt, args);
    va_end(args);
    if (n <= 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof shorttext)
        return std::string(shorttext, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n), '\0');
    va_start(args, fmt);
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}
