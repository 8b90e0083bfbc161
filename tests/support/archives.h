#pragma once
// Small archives of regular files for the tests, written with libarchive.
#include <string>
#include <utility>
#include <vector>

enum class ArchiveFormat { zip, sevenzip };

// The bytes of an archive of `files` (name, bytes) in that order.
std::string archiveof(ArchiveFormat format,
                      const std::vector<std::pair<std::string, std::string>> &files);
