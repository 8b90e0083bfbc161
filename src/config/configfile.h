#pragma once
// Reading "Garvelin.cfg" into the settings table.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dostext.h"

#include "config/settings.h"
#include "console/activity.h"
#include "platform/disk.h"

inline constexpr const char *CONFIG_FILE = "Garvelin.cfg";

constexpr std::size_t CONFIG_LINE_ROOM = 256; // lines are read at most 255 characters at a time
constexpr std::size_t KEYWORD_ROOM = 24;

// Fills the settings from "Garvelin.cfg", finishes the directory settings, creates the message
// and log directories, derives the address and MAXMSG. Ends the run when the file is missing or
// a line is faulty.
void readconfigfile(Settings &settings, Disk &disk, Activity &activity);
// Where the reader's messages go: the Activity box in a run.
using ConfigMessage = std::function<void(const std::string &text)>;
// The same with the number of the line that the message is about.
using NumberedMessage = std::function<void(int linenumber, const std::string &text)>;

// Parses one line; 0 when taken or ignored, 1 when faulty. Stores at most one value, or one
// password of a TICPASSWORD line; `storedslot`, when given, gets the slot stored (else 0).
int readkeywords(Settings &settings, const std::string &configline, const ConfigMessage &show,
                 int *storedslot = nullptr);
// Called with the line number of each faulty line (and may end the run).
using FaultyLine = std::function<void(int linenumber)>;
// Called with the line number and the slot of each value stored.
using StoredLine = std::function<void(int linenumber, int slot)>;
// Reads every line of the open configuration file into the settings.
void readconfiglines(Settings &settings, TextReader &config, const NumberedMessage &show,
                     const FaultyLine &faulty, const StoredLine &stored = {});
// After the last line: the backslash of the directory settings, the address and MAXMSG.
void finishsettings(Settings &settings);
// Slot 1..20 of the keyword that equals key ignoring case, 0 for none.
int validkeyword(const std::string &key);
// The keyword of slot 1..LAST_KEYWORD, "" for any other slot.
const char *validkeywordname(int slot);
// counter + 1 while that position is inside the line, else 0 with the error message.
std::size_t checklineconfig(const ConfigMessage &show, std::size_t counter, std::size_t length);

// A number as strtoll reads it: leading white space, sign, digits; 0 without digits.
std::int64_t textnumber(const std::string &text);
// ZONE, NET, NODE and POINT from an address text zone:net/node.point.
void deriveaddress(Settings &settings, const std::string &address);
