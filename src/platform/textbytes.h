#pragma once
// A text file's bytes read whole, and the lines that reading them as DOS text gives, for a
// reader that keeps what it made of a small file and uses it again while the bytes are the same.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/result.h"

struct FileBytes {
    std::string bytes;
    bool complete = true;           // false: a read error stopped the reading after `bytes`
    std::optional<FileStamp> stamp; // the file's stamp as it was opened
};

// The bytes of the file at `path` as they are; the reason when it cannot be opened (as
// TextReader opens files).
Result<FileBytes> readfilebytes(const std::string &path);
// The same, the file looked up through `disk`.
Result<FileBytes> readfilebytes(Disk &disk, const std::string &path);

// The lines that TextReader::getline(line, room) gives, one call after the other, from a file
// of these bytes: carriage returns and NUL bytes dropped, the text ended by a Ctrl-Z, each piece
// at most room - 1 characters and ending with its line feed when that fits.
std::vector<std::string> dostextlines(std::string_view bytes, std::size_t room);
