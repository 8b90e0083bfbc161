/*
 * Reads the host's local time, sleeps for real and turns a local date and time into epoch seconds.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

DateTime SystemClock::now() {
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

void SystemClock::wait(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // 1500 ms becomes 1 s and 500,000,000 ns, as nanosleep needs the nanoseconds below one second.
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    // An interrupted nanosleep stores the unslept time in left, so the retry waits only for the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::int64_t localseconds(const DateTime &t) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // -1 lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}
