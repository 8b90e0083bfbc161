#include "announce/fields.h"

#include "config/months.h"
#include "console/console.h"
#include "platform/format.h"
#include "run/run.h"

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
    std::uint32_t seconds = static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
    return static_cast<std::uint32_t>(t.month) << 28 | static_cast<std::uint32_t>(t.day) << 20 |
           seconds;
}

std::uint32_t nextserial(Run &run, const DateTime &t) {
    Announce &a = run.announce;
    std::uint32_t serial = msgidserial(t);
    if (a.haveserial && serial <= a.lastserial)
        serial = a.lastserial + 1;
    a.haveserial = true;
    a.lastserial = serial;
    return serial;
}

std::string msgidandpid(Run &run, const DateTime &t) {
    return format("\x01MSGID: %s %08x\r", run.setting(ADDRESS).c_str(),
                  static_cast<unsigned>(nextserial(run, t))) +
           format("\x01PID: %s\r\r", PROGRAM_ID);
}

std::string pointkludges(const Run &run) {
    return format("\x01"
                  "FMPT %d\r\x01TOPT %d\r",
                  run.settings.POINT, run.settings.POINT);
}

void dropnewline(std::string &line) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
}
