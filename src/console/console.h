#pragma once
// The fixed screen layout, the Activity box, the Tick Info box and the log.
#include <string>
#include <string_view>

struct Run;

inline constexpr const char *PROGRAM_ID = "Garvelin v1.00";

void setupscreen1(Run &run);
void setupscreen2(Run &run);
void openlogfile(Run &run);
// Shows a text in the Activity box, appends it to the log when LOG is on, pauses when PAUSE is.
void printactivity(Run &run, std::string_view toscreen);
// Shows tick `y` of the tick list and the description in the Tick Info box.
void printtick(Run &run, const std::string &tickdescription, int y);
// Draws the virtual screen on the terminal (changed cells only).
void refreshscreen(Run &run);
// Records the console's active window and attribute in run.console.ti, before anything is drawn.
void saveconsole(Run &run);
// Gives the console back as saved: attribute, window, visible cursor, bottom row cleared.
void restoreconsole(Run &run);
