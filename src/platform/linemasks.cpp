/*
 * Turns text into bit masks, block by block, so that a caller can find line ends with bit
 * operations. The first call of findlinemasks picks a finder that the processor can run, and later
 * calls go straight to it. The basic finder gives the same masks whether it works on sixteen bytes
 * at a time or one by one.
 */
#include "platform/linemasks.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void findlinemasksbasic(const char *from, std::size_t count, char upper, char lower,
                        LineMasks *out) {
#ifdef __SSE2__
    const __m128i highest = _mm_set1_epi8(0x1F), linefeed = _mm_set1_epi8('\n'),
                  carriagereturn = _mm_set1_epi8('\r'), upperletter = _mm_set1_epi8(upper),
                  lowerletter = _mm_set1_epi8(lower);
#endif
    for (std::size_t block = 0; block < count; ++block, from += LINE_BLOCK) {
        LineMasks masks;
#ifdef __SSE2__
        // One bit per byte of the block for which `test` gives true.
        auto bits = [from](auto test) {
            // Each half gives sixteen bits, and those of the second half are shifted above the
            // first's. A line feed at byte 20 is bit 4 of the high half and so bit 20 of the mask.
            // The loads need no alignment.
            __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(test(low))) |
                   static_cast<std::uint32_t>(_mm_movemask_epi8(test(high))) << 16;
        };
        masks.linefeeds = bits([&](__m128i b) { return _mm_cmpeq_epi8(b, linefeed); });
        masks.returns = bits([&](__m128i b) { return _mm_cmpeq_epi8(b, carriagereturn); });
        // A byte is a control character when the unsigned minimum with 0x1F leaves it as it is.
        masks.controls =
            bits([&](__m128i b) { return _mm_cmpeq_epi8(_mm_min_epu8(b, highest), b); });
        masks.letters = bits([&](__m128i b) {
            return _mm_or_si128(_mm_cmpeq_epi8(b, upperletter), _mm_cmpeq_epi8(b, lowerletter));
        });
#else
        for (std::size_t i = 0; i < LINE_BLOCK; ++i) {
            // Where char is signed, bytes from 0x80 up would be negative and pass the test for
            // control characters below.
            unsigned char c = static_cast<unsigned char>(from[i]);
            std::uint32_t bit = std::uint32_t(1) << i;
            masks.linefeeds |= c == '\n' ? bit : 0;
            masks.returns |= c == '\r' ? bit : 0;
            masks.controls |= c < 0x20 ? bit : 0;
            masks.letters |= from[i] == upper || from[i] == lower ? bit : 0;
        }
#endif
        out[block] = masks;
    }
}

namespace {

using Finder = void (*)(const char *, std::size_t, char, char, LineMasks *);

Finder bestfinder() {
#ifdef GARVELIN_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return findlinemasksavx2;
#endif
    return findlinemasksbasic;
}

} // namespace

void findlinemasks(const char *from, std::size_t count, char upper, char lower, LineMasks *out) {
    // Set once, on the first call, even when several threads make it together.
    static const Finder finder = bestfinder();
    finder(from, count, upper, lower, out);
}
