#pragma once
// What the rooms below the driver see of the console: the texts of the Activity box (which go to
// the log too) and the tick shown in the Tick Info box.
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/systemlog.h"

// The fields of the Tick Info box.
struct ShownTick {
    std::string_view status, tickfilename, areaname, filename, description;
};

class Activity {
  public:
    // Shows `toscreen` in the Activity box and logs it. The detailed log and the system log take
    // `detail` in its place when it is not empty, at `severity`.
    virtual void print(std::string_view toscreen, std::string_view detail, Severity severity) = 0;
    // A line for the detailed log and the system log only: nothing is shown, the plain log does
    // not take it.
    virtual void note(std::string_view detail, Severity severity) = 0;
    virtual void showtick(const ShownTick &tick) = 0;

  protected:
    ~Activity() = default;
};

// Shows a text in the Activity box and appends it to the log.
inline void printactivity(Activity &activity, std::string_view toscreen) {
    activity.print(toscreen, {}, Severity::info);
}

// As printactivity, with the fuller text that the detailed log and the system log take.
inline void printactivity(Activity &activity, std::string_view toscreen, std::string_view detail) {
    activity.print(toscreen, detail, Severity::info);
}

// A text that tells of a failure: as printactivity, an error in the system log.
inline void printfailure(Activity &activity, std::string_view toscreen,
                         std::string_view detail = {}) {
    activity.print(toscreen, detail, Severity::error);
}

// A failure with the system's reason: the screen and the plain log show `toscreen`, the detailed
// log and the system log "<what>: <reason>.".
inline void printfailure(Activity &activity, std::string_view toscreen, const std::string &what,
                         const Failure &failure) {
    printfailure(activity, toscreen, what + ": " + failure.reason + ".");
}

// The same, where the screen and the plain log show "<what>." on a line of its own.
inline void printfailure(Activity &activity, const std::string &what, const Failure &failure) {
    printfailure(activity, "\n" + what + ".", what, failure);
}

// Shows a tick and its description in the Tick Info box.
inline void printtick(Activity &activity, const ShownTick &tick) {
    activity.showtick(tick);
}
