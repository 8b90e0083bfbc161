#pragma once
// The names of the files that one area's section of an all-files list lists.
#include <string>
#include <string_view>
#include <vector>

#include "filelist/listpass.h"

// Takes the lines of a list (as DOS text) and keeps the names of the entries in the section of
// the area `areaname`, in order: the name field of an entry line, or the whole line before an
// entry line whose name field is empty (a name too long for the field).
class SectionNames : public LineSink {
  public:
    explicit SectionNames(const std::string &areaname);
    void line(std::string_view L) override;
    void end(bool) override {}

    std::vector<std::string> names;

  private:
    const std::string key; // the area's header line begins with it
    bool inarea = false;
    int unexamined = 0;   // the header's description line and bottom border
    std::string previous; // the line before, when it may be a long name (without its line end)
};
