#include "platform/dosname.h"

#include "platform/dospath.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BASE_ROOM = 8;
constexpr std::size_t EXTENSION_ROOM = 3;

bool validpart(const std::string &part, std::size_t room) {
    if (part.empty() || part.size() > room)
        return false;
    // strchr also finds the NUL that ends its list, so a NUL byte in a name is refused too.
    for (char c : part)
        if (c == ' ' || std::strchr("\\/:*?\"<>|", c) != nullptr)
            return false;
    return true;
}

// The part of a pattern laid out in its fixed-width template: "*" turns the rest into "?",
// characters beyond the room are dropped, a short part is filled with blanks.
std::string patterntemplate(const std::string &part, std::size_t room) {
    std::string out;
    for (char c : part) {
        if (out.size() == room)
            break;
        if (c == '*') {
            out.append(room - out.size(), '?');
            break;
        }
        out.push_back(lowerascii(c));
    }
    out.append(room - out.size(), ' ');
    return out;
}

// True when the part of a name (its base or extension, as many bytes as it has) fits the
// template of a pattern's part: a short part is taken filled with blanks, a long one cut.
bool fitstemplate(const std::string &pattern, const char *part, std::size_t length) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = i < length ? lowerascii(part[i]) : ' ';
        if (pattern[i] != '?' && pattern[i] != c)
            return false;
    }
    return true;
}

void split(const std::string &name, std::string &base, std::string &extension) {
    std::size_t dot = name.find('.');
    base = name.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

} // namespace

bool valid83(const std::string &name) {
    std::string base, extension;
    split(name, base, extension);
    if (!validpart(base, BASE_ROOM))
        return false;
    if (name.find('.') == std::string::npos)
        return true;
    // split stops at the first dot, so "a.b.c" yields the extension "b.c", which passes the length
    // check; hence the separate dot check.
    return validpart(extension, EXTENSION_ROOM) && extension.find('.') == std::string::npos;
}

bool usablelongname(const std::string &name) {
    constexpr std::size_t LONGNAME_BYTES = 255;
    if (name.empty() || name.size() > LONGNAME_BYTES || name[0] == '.')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127 || std::strchr("/\\:*?", c) != nullptr)
            return false;
    return true;
}

bool longmatch(const std::string &pattern, const std::string &name) {
    // The usual wild-card walk: on a mismatch, the last "*" takes one more byte.
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerascii(pattern[p]) == lowerascii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

DosPattern::DosPattern(const std::string &pattern) {
    std::string patternbase, patternextension;
    split(pattern, patternbase, patternextension);
    base = patterntemplate(patternbase, BASE_ROOM);
    extension = patterntemplate(patternextension, EXTENSION_ROOM);
}

bool DosPattern::matches(const std::string &name) const {
    std::size_t dot = name.find('.');
    std::size_t baselength = std::min(dot, name.size());
    std::size_t extensionlength = dot == std::string::npos ? 0 : name.size() - dot - 1;
    return fitstemplate(base, name.data(), baselength) &&
           fitstemplate(extension, name.data() + baselength + (dot != std::string::npos),
                        extensionlength);
}

bool dosmatch(const std::string &pattern, const std::string &name) {
    return DosPattern(pattern).matches(name);
}
