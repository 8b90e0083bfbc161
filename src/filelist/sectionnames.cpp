#include "filelist/sectionnames.h"

#include "platform/dospath.h"

namespace {

const std::string AREA_HEADER = std::string(1, VERTICAL) + " Area ";
constexpr const char *TOTAL_TEXT = "Total amount of bytes :";
constexpr std::size_t NAME_FIELD = 12;
constexpr std::size_t SIZE_END = 19; // the size's last column, right-aligned after the name field

// The head of an entry whose name stands on the line before it: an empty name field, then the
// size. (A continuation line is blank up to its description column.)
bool headwithoutname(std::string_view L) {
    return L.size() > SIZE_END && L.find_first_not_of(' ') >= NAME_FIELD && L[SIZE_END] >= '0' &&
           L[SIZE_END] <= '9';
}

std::string_view withoutlineend(std::string_view L) {
    while (!L.empty() && (L.back() == '\n' || L.back() == '\r'))
        L.remove_suffix(1);
    return L;
}

} // namespace

SectionNames::SectionNames(const std::string &areaname) : key(AREA_HEADER + areaname + " ") {}

void SectionNames::line(std::string_view L) {
    std::string before = std::move(previous);
    previous.clear();
    if (unexamined > 0) {
        --unexamined;
        return;
    }
    if (compareignorecase(L, key, key.size()) == 0) {
        inarea = true;
        unexamined = 2;
        return;
    }
    // A border or another area's header ends the section.
    if ((L.size() > 2 && L[2] == HORIZONTAL) || L.substr(0, AREA_HEADER.size()) == AREA_HEADER) {
        inarea = false;
        return;
    }
    if (!inarea || L[0] == ';' || compareignorecase(L, TOTAL_TEXT, 23) == 0)
        return;
    // The line before was the entry's long name, not an entry line of its own.
    if (!before.empty() && headwithoutname(L)) {
        names.back() = std::move(before);
        return;
    }
    if (std::string_view field = namefield(L); !field.empty()) {
        names.emplace_back(field);
        if (std::string_view whole = withoutlineend(L); whole.size() > NAME_FIELD)
            previous = whole;
    }
}
