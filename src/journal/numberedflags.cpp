/*
 * Keeps one state per number in a vector indexed by the number minus `first`, which grows at
 * either end and holds `none` in the gaps. `count` follows the slots that are not `none`; when
 * erase() brings it to zero, the memory is given back.
 */
#include "journal/numberedflags.h"

void NumberedFlags::keep(long number, bool flag) {
    if (states.empty())
        first = number;
    else if (number < first) {
        // With `first` 10, keeping 7 puts three empty slots in front, so 10 moves to index 3.
        states.insert(states.begin(), static_cast<std::size_t>(first - number), none);
        first = number;
    }
    std::size_t at = static_cast<std::size_t>(number - first);
    if (at >= states.size())
        states.resize(at + 1, none);
    if (states[at] == none)
        ++count;
    states[at] = flag ? flagged : kept;
}

std::optional<bool> NumberedFlags::find(long number) const {
    if (number < first || static_cast<std::size_t>(number - first) >= states.size())
        return std::nullopt;
    std::uint8_t state = states[static_cast<std::size_t>(number - first)];
    if (state == none)
        return std::nullopt;
    return state == flagged;
}

bool NumberedFlags::erase(long number) {
    if (!find(number))
        return false;
    states[static_cast<std::size_t>(number - first)] = none;
    if (--count == 0)
        clear();
    return true;
}

void NumberedFlags::clear() {
    states.clear();
    states.shrink_to_fit();
    first = 0;
    count = 0;
}
