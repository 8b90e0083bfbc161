/*
 * Chains CRCs piece by piece, each result being the starting value for the next, so a file of any
 * length needs one buffer.
 */
#include "platform/crc32.h"

#include <memory>
#include <zlib.h>

#include "platform/binaryreader.h"

namespace {

constexpr std::size_t READ_BUFFER = 256 * 1024;

} // namespace

std::uint32_t crc32(std::uint32_t crc, const void *data, std::size_t size) {
    // zlib answers a null buffer with the initial CRC, 0, whatever `crc` is.
    if (size == 0)
        return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef *>(data), size));
}

std::optional<std::uint32_t> filecrc32(Disk &disk, const std::string &path) {
    BinaryReader file;
    if (!file.open(disk, path))
        return std::nullopt;
    auto buffer = std::make_unique<char[]>(READ_BUFFER);
    std::uint32_t crc = 0;
    while (std::size_t got = file.read(buffer.get(), READ_BUFFER))
        crc = crc32(crc, buffer.get(), got);
    // The loop ends on 0 for the end and for an error alike; without this check a partly read file
    // would yield a CRC.
    if (file.failed())
        return std::nullopt;
    return crc;
}
