/*
 * Reads a file whole into memory, and separately cuts such bytes into the lines a DOS text reader
 * would give. The bytes are kept raw, so dropped characters and Ctrl-Z matter only in
 * dostextlines.
 */
#include "platform/textbytes.h"

#include "platform/dostext.h"

namespace {

constexpr char CONTROL_Z = 26;
constexpr std::size_t READ_SIZE = 64 * 1024;

} // namespace

Result<FileBytes> readfilebytes(const std::string &path) {
    Disk disk;
    return readfilebytes(disk, path);
}

Result<FileBytes> readfilebytes(Disk &disk, const std::string &path) {
    TextBlockReader file;
    if (Result<void> opened = file.open(disk, path); !opened)
        return opened.failure();
    // A regular file that gives as many bytes as it had when opened, in a read that asked for
    // more, is read through without a read that finds its end.
    const std::optional<FileStamp> &stamp = file.openedstamp();
    std::size_t size = stamp ? static_cast<std::size_t>(stamp->size) : 0;
    FileBytes read;
    for (;;) {
        std::size_t at = read.bytes.size();
        // One byte more than expected is asked for: a file stamped at 1,000 bytes is asked for
        // 1,001, and getting 1,000 ends the loop. If it has grown, reading goes on in blocks until
        // a read gives nothing.
        std::size_t ask = at < size ? size - at + 1 : READ_SIZE;
        read.bytes.resize(at + ask);
        std::size_t got = file.read(read.bytes.data() + at, ask);
        read.bytes.resize(at + got);
        if (got == 0 || (stamp && read.bytes.size() == size && got < ask))
            break;
    }
    read.complete = !file.failed();
    read.stamp = stamp;
    return read;
}

std::vector<std::string> dostextlines(std::string_view bytes, std::size_t room) {
    std::vector<std::string> lines;
    if (room < 2)
        return lines;
    std::string line;
    for (char c : bytes) {
        if (c == CONTROL_Z)
            break;
        if (c == '\r' || c == '\0')
            continue;
        line.push_back(c);
        // With room 5, "abcdef" and a line feed give "abcd", then "ef" with the line feed.
        if (c == '\n' || line.size() == room - 1) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}
