#include "intake/ticklines.h"

#include "intake/tick.h"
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

std::string replacedname(const std::string &value) {
    std::string name;
    addname(name, value, FILENAME_ROOM + 1);
    return name;
}

void addtext(std::string &text, const std::string &value, std::size_t room) {
    if (text.size() < room)
        text += value.substr(0, room - text.size());
}

void addwords(std::string &text, const std::string &value, std::size_t room) {
    if (!text.empty() && !value.empty())
        addtext(text, " ", room);
    addtext(text, value, room);
}

bool usablefilename(const std::string &name) {
    return name.size() <= FILENAME_ROOM && name.find_first_of("\\/:*?") == std::string::npos &&
           name != "." && name != "..";
}
