#pragma once
// The fixed screen layout, the Activity box, the Tick Info box and the log.
#include <functional>
#include <string>
#include <string_view>

#include "console/activity.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/dostext.h"
#include "platform/systemlog.h"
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

    // Shows a text in the Activity box, appends it (or in the detailed log its detail) to the log
    // when logging and to the system log when one is set, pauses when pausing.
    void print(std::string_view toscreen, std::string_view detail, Severity severity) override;
    // Appends a line to the detailed log and the system log only.
    void note(std::string_view detail, Severity severity) override;
    // Shows the tick in the Tick Info box.
    void showtick(const ShownTick &tick) override;

    Clock &clock;
    Terminal &terminal;
    Screen screen;
    SavedConsole ti;
    FileWriter logstream;           // open from openlogfile to the end of the run, or not open
    bool detailedlog = false;       // its lines begin with the time and end in a line feed
    SystemLog *systemlog = nullptr; // takes the detailed lines as well, when set
    // Asked at each text, as the settings may change while the configuration is read.
    std::function<bool()> logging = [] { return false; };
    std::function<bool()> pausing = [] { return false; };

  private:
    void logdetail(std::string_view detail, Severity severity);
};

void setupscreen1(Console &console);
void setupscreen2(Console &console, const ShownSettings &settings);
// Opens the log for appending: the activity texts as they are shown, in DOS text, or with
// `detailed` one line per text, each beginning with the local time and ending in a line feed.
void openlogfile(Console &console, Disk &disk, const std::string &path, bool detailed);
// Draws the virtual screen on the terminal (changed cells only).
void refreshscreen(Console &console);
// Records the console's active window and attribute in console.ti, before anything is drawn.
void saveconsole(Console &console);
// Gives the console back as saved: attribute, window, visible cursor, bottom row cleared.
void restoreconsole(Console &console);
