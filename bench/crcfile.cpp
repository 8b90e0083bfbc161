/*
 * Makes a large file of repeatable bytes and provides the two operations timed on it: the
 * program's own CRC and a plain read. A slow second CRC implementation cross-checks the first on
 * files small enough for it. Apart from that check, which loads the whole file into memory, the
 * reading is left to filecrc32 and the raw readthrough.
 */
#include "crcfile.h"

#include "rawio.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include "platform/crc32.h"

namespace {

constexpr std::size_t READ_BUFFER = 256 * 1024; // as the program reads
constexpr long CHECKED_BYTES = 16L << 20;

// The CRC one bit at a time, as the definition reads.
std::uint32_t bitwisecrc(const std::vector<char> &bytes) {
    // Starts with all bits set and is inverted at the end; each byte enters at the low end and is
    // shifted out low bit first.
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

bool readall(const std::string &path, std::vector<char> &bytes) {
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
    return true;
}

} // namespace

void writecrcfile(const std::string &path, long megabytes) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return;
    }
    std::vector<unsigned char> block(1 << 20);
    // The fixed start makes equal sizes give equal files. The top byte is used because the low
    // bits of such a generator repeat after short periods.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (long m = 0; m < megabytes; ++m) {
        for (unsigned char &b : block) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<unsigned char>(state >> 56);
        }
        std::fwrite(block.data(), 1, block.size(), out);
    }
    std::fclose(out);
}

bool printcrc(const std::string &path) {
    std::optional<std::uint32_t> crc = filecrc32(path);
    if (crc)
        std::printf("%08X\n", *crc);
    return crc.has_value();
}

bool crcisbitwisecrc(const std::string &path) {
    std::vector<char> bytes;
    // An unreadable or larger file passes unchecked, so false always means a comparison was made.
    if (!readall(path, bytes) || bytes.size() > static_cast<std::size_t>(CHECKED_BYTES))
        return true;
    // An empty optional equals no number, so a failure inside filecrc32 counts as a difference.
    if (bitwisecrc(bytes) == filecrc32(path))
        return true;
    std::fprintf(stderr, "CRC of %s differs from the bit-by-bit CRC\n", path.c_str());
    return false;
}

bool readthrough(const std::string &path) {
    auto buffer = std::make_unique<char[]>(READ_BUFFER);
    return readthrough(path, buffer.get(), READ_BUFFER);
}
