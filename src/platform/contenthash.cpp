#include "platform/contenthash.h"

#include <new>
#include <xxhash.h>
// On x86, the shared library picks the widest vector instructions that the processor has (AVX2,
// AVX-512) at run time: four times as fast as its SSE2 default.
#if defined(GARVELIN_XXHASH_DISPATCH) && (defined(__x86_64__) || defined(__i386__)) &&             \
    __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif

std::uint64_t contenthash(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

ContentHasher::ContentHasher() : state(XXH3_createState()) {
    if (state == nullptr)
        throw std::bad_alloc();
    XXH3_64bits_reset(state);
}

ContentHasher::~ContentHasher() {
    XXH3_freeState(state);
}

void ContentHasher::add(std::string_view bytes) {
    XXH3_64bits_update(state, bytes.data(), bytes.size());
}

std::uint64_t ContentHasher::take() {
    std::uint64_t hash = XXH3_64bits_digest(state);
    XXH3_64bits_reset(state);
    return hash;
}
