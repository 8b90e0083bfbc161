#pragma once
// The description inside an archive: its FILE_ID.DIZ, read with libarchive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/disk.h"

// Longest FILE_ID.DIZ taken as a description, in bytes.
inline constexpr std::size_t FILE_ID_DIZ_ROOM = 65536;
// Entries examined before an archive is taken as one without a description.
inline constexpr int ARCHIVE_ENTRIES_EXAMINED = 10000;
// Bytes of other entries that may be decompressed on the way to the FILE_ID.DIZ, where passing
// over them means decompressing them (a compressed tar, a solid 7z or rar, a cab folder); past
// them the archive is one without a description. This bounds the time spent on a decompression
// bomb and the memory of a decoder whose window the archive declares (up to 1.5 GiB for xz).
inline constexpr std::int64_t ARCHIVE_EXPANSION_ROOM = 16 << 20;

// The bytes of the archive's FILE_ID.DIZ, or nothing.
//
// The archive is the regular file at `hostpath` (a symbolic link is not followed): zip, 7z, rar,
// lha, cab or tar, any of them also compressed by a compression that libarchive decompresses
// itself (gzip, bzip2, xz, lzma, lzip, zstd, lz4, compress). The description is the first entry
// whose name is FILE_ID.DIZ ignoring ASCII case, at the archive's top level ("FILE_ID.DIZ" or
// "./FILE_ID.DIZ"; one in a subdirectory is not the archive's description). That first entry
// decides: when it is not a regular file (a directory, a symbolic or hard link), is encrypted, is
// empty, holds more than FILE_ID_DIZ_ROOM bytes or cannot be read whole, there is no
// description. Nor is there one for a file that is no archive, a damaged or truncated one, and
// one whose FILE_ID.DIZ is not among its first ARCHIVE_ENTRIES_EXAMINED entries.
//
// Only the archive is read: nothing is written, no other file is opened and no program is run.
std::optional<std::string> readfileiddiz(const std::string &hostpath);
// The same, the archive opened through `disk` (so that a dry run reads what it has moved).
std::optional<std::string> readfileiddiz(Disk &disk, const std::string &hostpath);
