#pragma once
// What the rooms below the driver see of the console: the texts of the Activity box (which go to
// the log too) and the tick shown in the Tick Info box.
#include <string_view>

// The fields of the Tick Info box.
struct ShownTick {
    std::string_view status, tickfilename, areaname, filename, description;
};

class Activity {
  public:
    virtual void print(std::string_view text) = 0;
    virtual void showtick(const ShownTick &tick) = 0;

  protected:
    ~Activity() = default;
};

// Shows a text in the Activity box and appends it to the log.
inline void printactivity(Activity &activity, std::string_view toscreen) {
    activity.print(toscreen);
}

// Shows a tick and its description in the Tick Info box.
inline void printtick(Activity &activity, const ShownTick &tick) {
    activity.showtick(tick);
}
