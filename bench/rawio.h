#pragma once
// The plain reads and writes of the floors: 64 KiB system calls, no library in between.
#include <cstddef>
#include <string>

inline constexpr std::size_t RAW_BUFFER = 64 * 1024;
// The buffer of the floors' reads and copies.
extern char rawbuffer[RAW_BUFFER];

// Writes all `size` bytes to `fd`; false when a write fails.
bool writeall(int fd, const char *bytes, std::size_t size);
// Reads the file at `path` through to its end, `size` bytes at a time into `buffer`; false (errno
// set) when it cannot be opened or read.
bool readthrough(const std::string &path, char *buffer, std::size_t size);
