/*
 * Keeps the last serial in a small file and works out the one that follows it. Reading tells a
 * missing file, which just gives no serial, from one that cannot be read or parsed, which is
 * flagged unusable. Writing and syncing are separate steps, so several serials can share one sync.
 */
#include "announce/lastserial.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "platform/format.h"

namespace {

constexpr std::size_t SERIAL_DIGITS = 8;

bool lowercasehexdigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::optional<std::uint32_t> parseserial(const std::string &text) {
    if (text.size() != SERIAL_DIGITS + 1 || text.back() != '\n')
        return std::nullopt;
    std::uint32_t serial = 0;
    for (std::size_t i = 0; i < SERIAL_DIGITS; ++i) {
        char c = text[i];
        if (!lowercasehexdigit(c))
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1f" goes from 1 to 1 * 16 + 15 = 31.
        serial = serial << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return serial;
}

} // namespace

StoredSerial readlastserial(Disk &disk, const std::string &path) {
    if (!dosexists(disk, path))
        return {};
    BinaryReader file;
    if (!file.open(disk, path))
        return {std::nullopt, true};
    // One byte more than the layout needs tells a longer file from a complete one.
    char buffer[SERIAL_DIGITS + 2];
    std::string text;
    while (std::size_t got = file.read(buffer, sizeof buffer)) {
        text.append(buffer, got);
        if (text.size() > SERIAL_DIGITS + 1)
            break;
    }
    // The loop also ends when a read fails, so a text that looks complete counts only if no
    // failure was noted.
    std::optional<std::uint32_t> serial = file.failed() ? std::nullopt : parseserial(text);
    return {serial, !serial};
}

Result<void> writelastserial(Disk &disk, const std::string &path, std::uint32_t serial) {
    std::string text = format("%08x\n", static_cast<unsigned>(serial));
    // A file of the layout's length takes the new serial in place: no new file for each serial.
    if (overwritesamelength(disk, path, text))
        return succeeded();
    return replacewhole(disk, path, text, false);
}

Result<void> syncserialfile(Disk &disk, const std::string &path) {
    if (!disk.syncing())
        return succeeded();
    // A symbolic link is refused here, and O_NONBLOCK keeps the open from waiting if the path is a
    // pipe.
    int fd = disk.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemfailure();
    Result<void> synced = disk.syncfile(fd);
    ::close(fd);
    if (synced)
        synced = disk.syncchangesfor({path});
    return synced;
}

std::uint32_t followingserial(std::optional<std::uint32_t> last, std::uint32_t made) {
    // Two announcements in the same second both make 30508037; the second gets 30508038. The
    // unsigned addition turns ffffffff into 0.
    if (last && made <= *last)
        return *last + 1;
    return made;
}
