#pragma once
// A fast 64-bit hash of bytes (XXH3), to tell whether bytes are still the ones seen before
// without keeping them: the same bytes give the same value however they are cut into pieces.
#include <cstdint>
#include <string_view>

struct XXH3_state_s;

// The hash of `bytes` at once.
std::uint64_t contenthash(std::string_view bytes);

// The hash of bytes that come in pieces.
class ContentHasher {
  public:
    ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;
    ~ContentHasher();
    void add(std::string_view bytes);
    // The hash of the bytes added since the last take (contenthash of them all), and a fresh
    // start.
    std::uint64_t take();

  private:
    XXH3_state_s *state;
};
