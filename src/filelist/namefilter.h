#pragma once
// Which of the names that a stage will look up the all-files lists hold as name fields: it says
// for certain when a file is not listed, so that only a file that may be listed costs a look at
// the list itself. Told the names beforehand (those of the stage's ticks), it keeps only those,
// so reading a list costs a small table look per line; any other name may be listed. It stands
// for each list the stage has read, so that each is read once per stage.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class NameFilter {
  public:
    // Forgets every list; the filter then keeps the name fields `wanted` (compared ignoring
    // case) for the lists it comes to stand for.
    void expect(const std::vector<std::string> &wanted);
    // True when the filter stands for the list `list` (see start and cannottell).
    bool stands(const std::string &list) const { return lists.contains(list); }
    // Stands for the list `list`, which holds none of the names yet.
    void start(const std::string &list);
    // Stands for the list `list` without knowing its names: every name may be listed.
    void cannottell(const std::string &list);
    // Forgets the list: the filter no longer stands for it.
    void forget(const std::string &list) { lists.erase(list); }
    // A name field that the list holds (compared ignoring case); nothing for a list the filter
    // does not stand for.
    void add(const std::string &list, std::string_view field);
    // False when no line of the list has this name field; true for a list it does not stand for.
    bool mayhold(const std::string &list, std::string_view field) const;
    // True when the field is one of those the filter keeps.
    bool wants(std::string_view field) const;

  private:
    // The slot of `field`, or a free one where it would go.
    std::size_t slotof(std::string_view field, std::uint64_t hash) const;

    // Open addressing over a power of two of slots, at least eight times the names (so that a
    // look at a name not told of nearly always meets a free slot at once): a slot's hash (0:
    // free) and its field. Until told any, it keeps none.
    std::vector<std::uint64_t> hashes = std::vector<std::uint64_t>(16, 0);
    std::vector<std::string> fields = std::vector<std::string>(16);
    // For each list it stands for, whether the list holds the field of each slot; none when it
    // cannot tell.
    std::unordered_map<std::string, std::optional<std::vector<bool>>> lists;
};
