#pragma once
// Which of the names that a stage will look up one all-files list holds as name fields: it says
// for certain when a file is not listed, so that only a file that may be listed costs a look at
// the list itself. Told the names beforehand (those of the stage's ticks), it keeps only those,
// so reading a list costs a small table look per line; any other name may be listed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameFilter {
  public:
    // Empties the filter, which then stands for the list `list` and keeps the name fields
    // `wanted` (compared ignoring case).
    void reset(const std::string &list, const std::vector<std::string> &wanted);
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
    // The slot of `field`, or a free one where it would go.
    std::size_t slotof(std::string_view field, std::uint64_t hash) const;

    // Open addressing over a power of two of slots, at least eight times the names (so that a
    // look at a name not told of nearly always meets a free slot at once): a slot's hash (0:
    // free), its field and whether the list holds it.
    std::vector<std::uint64_t> hashes;
    std::vector<std::string> fields;
    std::vector<bool> held;
    bool tells = false; // false: every name may be listed
    std::string of;
};
