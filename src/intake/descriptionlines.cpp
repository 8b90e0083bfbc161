/*
 * Splits DOS text into lines and, separately, joins lines into one description of limited length.
 */
#include "intake/descriptionlines.h"

#include <algorithm>

namespace {

constexpr char CONTROL_Z = 26; // ends DOS text

} // namespace

std::vector<std::string> textlines(std::string_view text) {
    // Starts with one line, so empty text gives one empty line, and "a\n" gives "a" and "".
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == CONTROL_Z)
            break;
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r' && c != '\0')
            lines.back() += c;
    }
    return lines;
}

std::string linesdescription(const std::vector<std::string> &lines, std::size_t room) {
    std::string description;
    std::size_t emptylines = 0; // waiting for a line of text after them
    for (const std::string &line : lines) {
        std::size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos) {
            ++emptylines;
            continue;
        }
        // Empty lines are added only once text follows: for "a", "", "b" emptylines is 1 at "b",
        // so two line feeds go between.
        if (!description.empty())
            description.append(emptylines + 1, '\n');
        emptylines = 0;
        description.append(line, 0, end + 1);
        if (description.size() >= room)
            break;
    }
    description.resize(std::min(description.size(), room));
    // The cut can fall after a line feed: "a\n\nb" with room 2 becomes "a".
    while (!description.empty() && description.back() == '\n')
        description.pop_back();
    return description;
}
