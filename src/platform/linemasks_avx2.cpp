// Built with AVX2 enabled (see cmake/avx2.cmake), so it uses nothing but the intrinsics: an
// inline function of a shared header compiled here could be picked for the whole program.
#include "platform/linemasks.h"

#ifdef GARVELIN_AVX2
#include <immintrin.h>

void findlinemasksavx2(const char *from, std::size_t count, char upper, char lower,
                       LineMasks *out) {
    const __m256i highest = _mm256_set1_epi8(0x1F), linefeed = _mm256_set1_epi8('\n'),
                  carriagereturn = _mm256_set1_epi8('\r'), upperletter = _mm256_set1_epi8(upper),
                  lowerletter = _mm256_set1_epi8(lower);
    auto bits = [](__m256i mask) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)); };
    for (std::size_t block = 0; block < count; ++block, from += LINE_BLOCK) {
        __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
        out[block].linefeeds = bits(_mm256_cmpeq_epi8(bytes, linefeed));
        out[block].returns = bits(_mm256_cmpeq_epi8(bytes, carriagereturn));
        out[block].controls = bits(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest), bytes));
        out[block].letters = bits(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, upperletter),
                                                  _mm256_cmpeq_epi8(bytes, lowerletter)));
    }
}
#endif
