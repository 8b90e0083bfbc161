#pragma once
// Reading a file on a DOS-style path byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dosfs.h"

class BinaryReader {
  public:
    BinaryReader() = default;
    BinaryReader(const BinaryReader &) = delete;
    BinaryReader &operator=(const BinaryReader &) = delete;
    ~BinaryReader();

    // Opens a regular file for reading, or for reading and writing when `update` is set (a
    // read-only file then fails). A symbolic link, a directory or a missing file fails.
    Result<void> open(Disk &disk, const std::string &path, bool update = false);
    Result<void> open(const std::string &path, bool update = false);
    // As open for reading, of a file of the program's own, which it names only as written: a
    // name that is not there as written is not searched for in other spellings.
    Result<void> openaswritten(Disk &disk, const std::string &path);
    bool isopen() const { return fd >= 0; }
    // The host path where the file was found when it was opened (kept after close).
    const std::string &hostpath() const { return host; }
    // Length of the open file in bytes when it was opened, or -1.
    std::int64_t length() const;
    // The open file's modification time when it was opened.
    std::optional<FileTime> modified() const;
    // Its permission bits (read, write, execute for owner, group and others) when it was opened.
    unsigned permissions() const { return mode; }
    // What a path found on the disk (Disk::find) names: nothing, something else, or the open
    // file itself (in any spelling, as another link to it, or through a symbolic link).
    enum class Named { nothing, other, same };
    Named named(const std::optional<Disk::Found> &found) const;
    // Reads up to `size` bytes; 0 at the end of the file or after a read error.
    std::size_t read(char *buffer, std::size_t size);
    // True when a read error (not the end of the file) stopped the reading.
    bool failed() const { return error; }
    void close();

  private:
    // Takes the descriptor `opened` (-1 with errno: the open failed) if it is a regular file.
    Result<void> take(int opened);

    int fd = -1;
    bool error = false;
    std::int64_t size = -1;
    std::int64_t seconds = 0, nanoseconds = 0; // modification time
    std::uint64_t device = 0, inode = 0;
    unsigned mode = 0;
    std::string host;
};

// The whole of a file of the program's own (as BinaryReader::openaswritten); none when it cannot
// be opened. A read error ends the bytes early.
std::optional<std::string> readownfile(Disk &disk, const std::string &path);
