#pragma once
// The fixed screen layout, the Activity box, the Tick Info box and the log.
#include <functional>
#include <string>
#include <string_view>

#include "console/activity.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/dostext.h"
#include "platform/terminal.h"

#include "platform/version.h"

// The console as found at the start of the run, given back by the clean-up.
struct SavedConsole {
    Window window;
    int attribute = 0x07;
};

// The values of the User Settings box: sysop and address on the top row, then five rows of a
// wide and a narrow field.
struct ShownSettings {
    std::string sysop, address;
    std::string fields[5][2];
};

class Console final : public Activity {
  public:
    Console(Clock &c, Terminal &t) : clock(c), terminal(t) {}
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // Shows a text in the Activity box, appends it to the log when logging, pauses when pausing.
    void print(std::string_view toscreen) override;
    // Shows the tick in the Tick Info box.
    void showtick(const ShownTick &tick) override;

    Clock &clock;
    Terminal &terminal;
    Screen screen;
    SavedConsole ti;
    FileWriter logstream; // open from openlogfile to the end of the run, or not open
    // Asked at each text, as the settings may change while the configuration is read.
    std::function<bool()> logging = [] { return false; };
    std::function<bool()> pausing = [] { return false; };
};

void setupscreen1(Console &console);
void setupscreen2(Console &console, const ShownSettings &settings);
void openlogfile(Console &console, Disk &disk, const std::string &path);
// Draws the virtual screen on the terminal (changed cells only).
void refreshscreen(Console &console);
// Records the console's active window and attribute in console.ti, before anything is drawn.
void saveconsole(Console &console);
// Gives the console back as saved: attribute, window, visible cursor, bottom row cleared.
void restoreconsole(Console &console);
