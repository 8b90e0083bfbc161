#pragma once
// Current date and time of day and millisecond waits, behind an interface so that tests can
// fix the clock and record the waits instead of sleeping.
#include <cstdint>
#include <vector>

struct DateTime {
    int year = 1980; // full year
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Seconds since the epoch of a local date and time.
std::int64_t localseconds(const DateTime &t);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    virtual void wait(int milliseconds) = 0;
};

// The host's local time and real sleeps.
class SystemClock : public Clock {
  public:
    DateTime now() override;
    void wait(int milliseconds) override;
};

// A clock that always tells the same time and only records the waits asked for.
class FixedClock : public Clock {
  public:
    explicit FixedClock(DateTime t) : time(t) {}
    DateTime now() override { return time; }
    void wait(int milliseconds) override { waits.push_back(milliseconds); }
    DateTime time;
    std::vector<int> waits;
};
