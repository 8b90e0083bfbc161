#pragma once
// A set of record numbers, each with a flag, kept in one byte per number from the lowest kept:
// a burst of ticks keeps thousands of numbers that come nearly in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class NumberedFlags {
  public:
    // Keeps `number` with `flag` (in place of what it had).
    void keep(long number, bool flag);
    // The flag of `number`; none when it is not kept.
    std::optional<bool> find(long number) const;
    // Lets go of `number`; false when it was not kept.
    bool erase(long number);
    bool empty() const { return count == 0; }
    void clear();

  private:
    enum State : std::uint8_t { none, kept, flagged };
    long first = 0;                   // the number of states[0]
    std::vector<std::uint8_t> states; // by number from `first`
    std::size_t count = 0;
};
