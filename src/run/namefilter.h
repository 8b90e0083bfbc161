#pragma once
// The name fields of one all-files list, kept as a fixed-size bit set (a Bloom filter): it says
// for certain when a file is not listed, so that only a file that may be listed costs a look
// at the list itself. Its size does not depend on the list's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameFilter {
  public:
    // Empties the filter, which then stands for the list `list`.
    void reset(const std::string &list);
    // Stands for the list `list` without knowing its names: every name may be listed.
    void cannottell(const std::string &list);
    // Forgets the list: the filter stands for none.
    void forget() { of.clear(); }
    const std::string &list() const { return of; }
    // A name field that the list holds (compared ignoring case).
    void add(std::string_view field);
    // False when no line of the list has this name field.
    bool mayhold(std::string_view field) const;

  private:
    std::vector<std::uint64_t> bits;
    std::string of;
};
