#include "platform/contenthash.h"

#include <new>
#include <xxhash.h>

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
