#pragma once
// Where the line feeds, carriage returns and other control characters of a text are, found
// thirty-two bytes at a time: the lines of a list of a hundred thousand entries are looked at
// for every file added to it.
#include <cstddef>
#include <cstdint>

constexpr std::size_t LINE_BLOCK = 32;

// One bit per byte of a block of LINE_BLOCK bytes, the lowest bit for its first byte.
struct LineMasks {
    std::uint32_t linefeeds = 0;
    std::uint32_t returns = 0;
    std::uint32_t controls = 0; // every byte below 0x20, line feeds and returns included
    std::uint32_t letters = 0;  // the letter asked for, in either case
};

// The masks of the `count` whole blocks at `from`, into out[0, count); `upper` and `lower` are
// the two cases of the letter (the same byte twice for any other character). With AVX2 where
// the processor has it.
void findlinemasks(const char *from, std::size_t count, char upper, char lower, LineMasks *out);

// The same without AVX2 instructions, and with them (only for processors that have them).
void findlinemasksbasic(const char *from, std::size_t count, char upper, char lower,
                        LineMasks *out);
void findlinemasksavx2(const char *from, std::size_t count, char upper, char lower, LineMasks *out);
