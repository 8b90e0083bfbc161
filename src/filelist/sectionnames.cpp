#include "filelist/sectionnames.h"

#include "platform/dospath.h"

namespace {

const std::string AREA_HEADER = std::string(1, VERTICAL) + " Area ";
constexpr const char *TOTAL_TEXT = "Total amount of bytes :";

} // namespace

SectionNames::SectionNames(const std::string &areaname) : key(AREA_HEADER + areaname + " ") {}

void SectionNames::line(std::string_view L) {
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
    if (std::string_view field = namefield(L); !field.empty())
        names.emplace_back(field);
}
