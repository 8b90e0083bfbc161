/*
 * Checks an arriving tick against the configured passwords, its file against the tick's Size and
 * Crc lines, and its own age against the hold time. The two fault functions return a null pointer
 * when nothing is wrong and otherwise the first reason found, so a later mismatch goes
 * unmentioned. Numbers from a tick are parsed strictly, so malformed text counts as a mismatch. No
 * state is kept between calls.
 */
#include "process/tickchecks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "config/configfile.h"
#include "platform/crc32.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/nodeaddress.h"
#include "process/reports.h"

namespace {

constexpr std::size_t CRC_DIGITS = 8;
// The largest value, 10^18 - 1, fits in 64 bits, signed or unsigned.
constexpr std::size_t SIZE_DIGITS = 18; // any file size, without overflow
constexpr std::int64_t MAX_HOLD_HOURS = 1'000'000;

std::string_view withouttrailingblanks(std::string_view text) {
    // For text of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an
    // empty view.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The value of 1 to `digits` digits of base 10 or 16; none for anything else.
std::optional<std::uint64_t> number(std::string_view text, int base, std::size_t digits) {
    text = withouttrailingblanks(text);
    // Leading zeros count towards the limit, so nine hex digits are refused even when the first is
    // 0.
    if (text.empty() || text.size() > digits)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        char lower = lowerascii(c);
        int digit = c >= '0' && c <= '9'                         ? c - '0'
                    : base == 16 && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        // In base 16, "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

const char *senderfault(const Settings &settings, const Tick &tick) {
    const std::vector<TicPassword> &passwords = settings.ticpasswords;
    if (passwords.empty())
        return nullptr;
    std::optional<NodeAddress> from;
    if (tick.checks.from)
        from = parsenodeaddress(withouttrailingblanks(*tick.checks.from));
    auto known = std::find_if(passwords.begin(), passwords.end(),
                              [&](const TicPassword &p) { return from && p.address == *from; });
    if (known == passwords.end())
        return UNKNOWNSENDER;
    if (!tick.checks.pw || !equalsignorecase(*tick.checks.pw, known->password))
        return WRONGPASSWORD;
    return nullptr;
}

const char *contentfault(Disk &disk, const Tick &tick, const std::string &path) {
    if (tick.checks.size) {
        std::optional<std::uint64_t> size = number(*tick.checks.size, 10, SIZE_DIGITS);
        std::int64_t length = doslength(disk, path);
        // A negative length is tested before the cast, which would turn it into a huge unsigned
        // size.
        if (!size || length < 0 || *size != static_cast<std::uint64_t>(length))
            return WRONGSIZE;
    }
    if (tick.checks.crc) {
        std::optional<std::uint64_t> crc = number(*tick.checks.crc, 16, CRC_DIGITS);
        std::optional<std::uint32_t> computed = filecrc32(disk, path);
        if (!crc || !computed || *crc != *computed)
            return WRONGCRC;
    }
    return nullptr;
}

bool waitsforfile(const Settings &settings, Clock &clock, Disk &disk, const std::string &tickpath) {
    // The cap keeps the multiplication by 3600 below far from overflow.
    std::int64_t hours = std::min(textnumber(settings[HOLDMISSING]), MAX_HOLD_HOURS);
    if (hours <= 0)
        return false;
    std::optional<FileTime> date = dosfiletime(disk, tickpath);
    if (!date)
        return false;
    std::int64_t age = localseconds(clock.now()) - date->rawseconds;
    // With 2 hours, an age of 7199 seconds still waits and 7200 does not.
    return age < hours * 3600;
}
