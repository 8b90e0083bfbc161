#pragma once
// DOS text as it lies on disk: every line feed as carriage return and line feed.
#include <string>

inline std::string crlf(const std::string &text) {
    std::string dos;
    for (char c : text) {
        if (c == '\n')
            dos += '\r';
        dos += c;
    }
    return dos;
}
