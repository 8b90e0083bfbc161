#pragma once
// The walk behind TextReader::copylines: how many bytes at the start of a piece of DOS text are
// plain lines that the caller's rule copies as they are. Templates, so that the rule, asked
// about most lines of a list, is compiled into the walk.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dospath.h"
#include "platform/linemasks.h"

constexpr std::size_t NOT_PLAIN = std::size_t(-1);

// The length (without its line end) of the plain DOS line at the start of from[0, size): one
// without a control character before the carriage return and line feed that end it. NOT_PLAIN
// when the line is not plain or runs past the end.
std::size_t plainline(const char *from, std::size_t size);

// Goes through from[0, size) a block of LINE_BLOCK bytes at a time and gives each plain line
// that ends in a whole block to `copyable` (with `unlessletter`, only those that are empty or
// begin with it), for as long as it holds; the length of the lines taken. Stops at a line that
// is not plain: the control characters of a block must be just the line feeds and the carriage
// returns right before them.
template <class Copyable>
std::size_t plainlines(const char *from, std::size_t size, const Copyable &copyable,
                       char unlessletter) {
    // The masks are found for this many blocks at once; a stop wastes at most that many.
    constexpr std::size_t BLOCKS_AT_ONCE = 64;
    LineMasks masks[BLOCKS_AT_ONCE];
    const char lower = lowerascii(unlessletter);
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 32) : lower;
    auto taken = [&](std::size_t start, std::size_t end) {
        return unlessletter != '\0' && end - 1 > start && lowerascii(from[start]) != lower;
    };
    std::size_t start = 0; // where the line being looked at begins
    std::uint32_t aftercr = 0;
    for (std::size_t i = 0; i + LINE_BLOCK <= size;) {
        std::size_t count = std::min(BLOCKS_AT_ONCE, (size - i) / LINE_BLOCK);
        findlinemasks(from + i, count, upper, lower, masks);
        for (std::size_t block = 0; block < count; ++block, i += LINE_BLOCK) {
            const LineMasks &m = masks[block];
            std::uint32_t faults = (m.controls ^ (m.returns | m.linefeeds)) |
                                   (m.linefeeds ^ ((m.returns << 1) | aftercr));
            // The lines that end before the first fault are still plain.
            std::uint32_t ends =
                faults == 0 ? m.linefeeds : m.linefeeds & ((faults & (0u - faults)) - 1);
            // With `unlessletter`, all the lines that end here are taken at once when none of
            // them is empty (begins with its carriage return) or begins with the letter.
            if (ends != 0 && taken(start, i + static_cast<std::size_t>(std::countr_zero(ends))) &&
                ((ends << 1) & (m.returns | m.letters)) == 0) {
                start = i + LINE_BLOCK - static_cast<std::size_t>(std::countl_zero(ends));
                ends = 0;
            }
            for (; ends != 0; ends &= ends - 1) {
                std::size_t end = i + static_cast<std::size_t>(std::countr_zero(ends));
                if (!taken(start, end) &&
                    !copyable(std::string_view(from + start, end - 1 - start)))
                    return start;
                start = end + 1;
            }
            if (faults != 0)
                return start;
            aftercr = m.returns >> (LINE_BLOCK - 1);
        }
    }
    return start;
}

// The plain lines at the start of `text` that `copyable` holds for (with `unlessletter` as
// above): those in whole blocks, then the ones after them one by one; their length.
template <class Copyable>
std::size_t plainprefix(std::string_view text, const Copyable &copyable, char unlessletter) {
    std::size_t approved = plainlines(text.data(), text.size(), copyable, unlessletter);
    for (std::size_t length; approved < text.size(); approved += length + 2) {
        length = plainline(text.data() + approved, text.size() - approved);
        if (length == NOT_PLAIN || !copyable(text.substr(approved, length)))
            break;
    }
    return approved;
}
