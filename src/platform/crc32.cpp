/*
 * Computes the CRC eight bytes at a time from tables built at compile time, and streams whole
 * files through it. crc32() inverts its argument on entry and its result on exit, so one call's
 * result can be passed to the next; filecrc32() chains its chunks this way.
 */
#include "platform/crc32.h"

#include <array>
#include <memory>

#include "platform/binaryreader.h"

namespace {

constexpr std::uint32_t POLYNOMIAL = 0xEDB88320;
constexpr std::size_t READ_BUFFER = 256 * 1024;

// Slicing by 8: table[k][b] is the CRC of byte b followed by k zero bytes.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables maketables() {
    Tables table{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t crc = b;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ POLYNOMIAL : crc >> 1;
        table[0][b] = crc;
    }
    // Appends one more zero byte to each entry of the table before, using the same step as the
    // bytewise loop in crc32().
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t b = 0; b < 256; ++b)
            table[k][b] = (table[k - 1][b] >> 8) ^ table[0][table[k - 1][b] & 0xFF];
    return table;
}

constexpr Tables TABLE = maketables();

// Built by shifts, so alignment and host byte order do not matter: bytes 01 02 03 04 give
// 0x04030201.
std::uint32_t loadlittleendian(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

std::uint32_t crc32(std::uint32_t crc, const void *data, std::size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    crc = ~crc;
    for (; size >= 8; p += 8, size -= 8) {
        // The running CRC affects only the first four bytes. Byte 0 has seven bytes after it in
        // the block, hence TABLE[7]; byte 7 has none, hence TABLE[0].
        std::uint32_t low = loadlittleendian(p) ^ crc;
        std::uint32_t high = loadlittleendian(p + 4);
        crc = TABLE[7][low & 0xFF] ^ TABLE[6][(low >> 8) & 0xFF] ^ TABLE[5][(low >> 16) & 0xFF] ^
              TABLE[4][low >> 24] ^ TABLE[3][high & 0xFF] ^ TABLE[2][(high >> 8) & 0xFF] ^
              TABLE[1][(high >> 16) & 0xFF] ^ TABLE[0][high >> 24];
    }
    // Takes the up to seven bytes left over: 20 bytes make two rounds above and four here.
    for (; size > 0; ++p, --size)
        crc = (crc >> 8) ^ TABLE[0][(crc ^ *p) & 0xFF];
    return ~crc;
}

std::optional<std::uint32_t> filecrc32(const std::string &path) {
    BinaryReader file;
    if (!file.open(path))
        return std::nullopt;
    auto buffer = std::make_unique<char[]>(READ_BUFFER);
    std::uint32_t crc = 0;
    while (std::size_t got = file.read(buffer.get(), READ_BUFFER))
        crc = crc32(crc, buffer.get(), got);
    // read() returns 0 both at the end and on an error, so a partial CRC must be ruled out here.
    // An empty file gives 0.
    if (file.failed())
        return std::nullopt;
    return crc;
}
