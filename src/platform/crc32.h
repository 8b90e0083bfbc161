#pragma once
// CRC-32 as zip and the tick files' "Crc" lines have it (polynomial 0xEDB88320, reflected,
// starting from and ending with all bits inverted).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/disk.h"

// The CRC of `size` more bytes after `crc`, the CRC of the bytes before them (0 for none).
std::uint32_t crc32(std::uint32_t crc, const void *data, std::size_t size);

// The CRC of a whole regular file, in one streaming read; none when it cannot be read.
std::optional<std::uint32_t> filecrc32(Disk &disk, const std::string &path);
inline std::optional<std::uint32_t> filecrc32(const std::string &path) {
    Disk disk;
    return filecrc32(disk, path);
}
