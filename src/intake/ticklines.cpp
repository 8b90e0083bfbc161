/*
 * Recognises a tick line by its keyword, gathers values into names or texts of limited room, and
 * judges whether a name can be used. A name is cut one past its limit, not at it, so that an
 * overlong name is not mistaken for a shorter usable one.
 */
#include "intake/ticklines.h"

#include <algorithm>

#include "intake/tick.h"
#include "platform/dosname.h"
#include "platform/dospath.h"

std::optional<std::string> tickvalue(const std::string &line, const std::string &keyword) {
    if (line.size() < keyword.size() || compareignorecase(line, keyword, keyword.size()) != 0)
        return std::nullopt;
    std::string value = line.substr(keyword.size());
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

void addname(std::string &name, const std::string &value, std::size_t room) {
    for (char c : value)
        if (c != ' ' && name.size() < room)
            name += c;
}

std::string replacedname(const std::string &value, bool longnames) {
    std::string name;
    if (!longnames) {
        addname(name, value, FILENAME_ROOM + 1);
        return name;
    }
    std::size_t first = value.find_first_not_of(' ');
    // Blanks inside stay: "  ab c " has first 2 and last 5, so 4 characters, "ab c".
    if (first != std::string::npos)
        name = value.substr(first, value.find_last_not_of(' ') + 1 - first);
    return name.substr(0, LONGNAME_ROOM + 1);
}

void addtext(std::string &text, const std::string &value, std::size_t room) {
    // Without this test the unsigned subtraction would wrap for a text longer than room, and
    // nothing would be cut.
    if (text.size() < room)
        text += value.substr(0, room - text.size());
}

void addwords(std::string &text, const std::string &value, std::size_t room) {
    if (!text.empty() && !value.empty())
        addtext(text, " ", room);
    addtext(text, value, room);
}

namespace {

bool controlbyte(char c) {
    // Where char is signed, bytes from 128 up are negative and without the cast would count as
    // control bytes.
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

} // namespace

NameFault namefault(const std::string &name, bool longnames) {
    if (name.empty())
        return NameFault::none;
    // Tested before the name rules, so a control byte is the fault reported even when the name
    // breaks those too.
    if (std::any_of(name.begin(), name.end(), controlbyte))
        return NameFault::control;
    if (longnames)
        return usablelongname(name) ? NameFault::none : NameFault::unusable;
    return valid83(name) ? NameFault::none : NameFault::not83;
}

std::string shownname(const std::string &name) {
    std::string shown = name;
    std::replace_if(shown.begin(), shown.end(), controlbyte, '?');
    return shown;
}
