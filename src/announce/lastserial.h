#pragma once
// The last MSGID serial handed out, kept across runs in a small file so that serials never
// repeat: eight lowercase hex digits and a line feed.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/disk.h"
#include "platform/result.h"

constexpr const char *LAST_SERIAL_FILE = "Garvelin.msgid";

struct StoredSerial {
    std::optional<std::uint32_t> serial; // none when the file is missing, unreadable or garbled
    bool unusable = false;               // the file is there but unreadable or garbled
};

StoredSerial readlastserial(Disk &disk, const std::string &path);
inline StoredSerial readlastserial(const std::string &path) {
    Disk disk;
    return readlastserial(disk, path);
}
// Writes the serial over the file's bytes when the file has the layout's length, else writes the
// file complete under a hidden temporary name and renames it into place; false (and the old file
// left as it was) on any failure. Nothing of it is synced: syncserialfile does that, once for the
// serials of the announcements about to be named.
Result<void> writelastserial(Disk &disk, const std::string &path, std::uint32_t serial);
inline Result<void> writelastserial(const std::string &path, std::uint32_t serial) {
    Disk disk;
    return writelastserial(disk, path, serial);
}
// Puts the file's bytes and its name on the disk (nothing while the Disk does not sync).
Result<void> syncserialfile(Disk &disk, const std::string &path);

// The serial an announcement gets: `made`, unless that is not greater than `last` (as unsigned
// 32-bit numbers); then `last` + 1, wrapping round to 0 after ffffffff.
std::uint32_t followingserial(std::optional<std::uint32_t> last, std::uint32_t made);
