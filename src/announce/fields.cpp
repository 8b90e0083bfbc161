/*
 * Builds the byte strings that both message writers put together, and hands out MSGID serials. A
 * serial is made from the clock, raised above the last one if need be, and written to the serial
 * file before the caller gets it; a failed write is reported but does not stop the announcement.
 * The announcer holds the last serial and a flag for unsynced writes, which syncserial clears.
 */
#include "announce/fields.h"

#include <utility>

#include "announce/announcer.h"
#include "announce/lastserial.h"
#include "config/months.h"
#include "platform/format.h"
#include "platform/version.h"

void writemsg(std::string &msg, std::string_view text, std::size_t bytes) {
    msg.append(text);
    if (text.size() < bytes)
        msg.append(bytes - text.size(), '\0');
}

void writehighlowbit(std::string &mstream, std::uint16_t x, int times) {
    for (int i = 0; i < times; ++i) {
        mstream.push_back(static_cast<char>(x & 0xff));
        mstream.push_back(static_cast<char>(x >> 8));
    }
}

std::string cutto(const std::string &text, std::size_t room) {
    return text.substr(0, room);
}

std::string datetext(const DateTime &t) {
    return format("%02d %s %02d  %02d:%02d:%02d", t.day, months[t.month - 1].name, t.year % 100,
                  t.hour, t.minute, t.second);
}

std::uint32_t msgidserial(const DateTime &t) {
    // At most 86399, which is 1517f in hex, so the seconds stay within their five digits. 5 March
    // 09:07:03 gives 32823 seconds, hex 8037, and the serial 30508037. The year is not in it, so
    // January starts below December; followingserial makes up for that.
    std::uint32_t seconds = static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
    return static_cast<std::uint32_t>(t.month) << 28 | static_cast<std::uint32_t>(t.day) << 20 |
           seconds;
}

namespace {

void readlastserialonce(Announcer &announcer) {
    if (announcer.serialread)
        return;
    StoredSerial stored = readlastserial(announcer.disk, LAST_SERIAL_FILE);
    if (stored.unusable)
        printactivity(
            announcer.activity,
            format("\nFile %s is unreadable or garbled, it is not used.", LAST_SERIAL_FILE));
    announcer.lastserial = stored.serial;
    // Set even when the file was unusable, so the complaint appears once in a run.
    announcer.serialread = true;
}

} // namespace

namespace {

void serialfailed(Announcer &announcer, std::uint32_t serial, const Failure &failure) {
    printfailure(announcer.activity,
                 format("Cannot write file %s, MSGID serial %08x may come again", LAST_SERIAL_FILE,
                        static_cast<unsigned>(serial)),
                 failure);
}

} // namespace

void keepserial(Announcer &announcer, std::uint32_t serial) {
    // Kept before the announcement is published, so that no later run hands it out again.
    if (Result<void> written = writelastserial(announcer.disk, LAST_SERIAL_FILE, serial); !written)
        serialfailed(announcer, serial, written.failure());
    else
        announcer.serialunsynced = true;
    // Taken over even when the write failed, so that serials still move on within this run.
    announcer.lastserial = serial;
}

void syncserial(Announcer &announcer) {
    if (!std::exchange(announcer.serialunsynced, false))
        return;
    if (Result<void> synced = syncserialfile(announcer.disk, LAST_SERIAL_FILE); !synced)
        serialfailed(announcer, announcer.lastserial.value_or(0), synced.failure());
}

std::uint32_t nextserial(Announcer &announcer, const DateTime &t) {
    readlastserialonce(announcer);
    std::uint32_t serial = followingserial(announcer.lastserial, msgidserial(t));
    keepserial(announcer, serial);
    return serial;
}

std::string msgidandpid(Announcer &announcer, const DateTime &t) {
    return format("\x01MSGID: %s %08x\r", announcer.settings[ADDRESS].c_str(),
                  static_cast<unsigned>(nextserial(announcer, t))) +
           format("\x01PID: %s\r\r", PROGRAM_ID);
}

std::string pointkludges(const Announcer &announcer) {
    // The literal is split because F is a hex digit: written together, the escape \x01 would take
    // in the F of FMPT.
    return format("\x01"
                  "FMPT %d\r\x01TOPT %d\r",
                  announcer.settings.point, announcer.settings.point);
}

void dropnewline(std::string &line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
}
