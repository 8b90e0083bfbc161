#pragma once
// Reading "Garvelin.cfg" into the settings table.
#include <cstddef>
#include <cstdint>
#include <string>

struct Run;

constexpr std::size_t CONFIG_LINE_ROOM = 256; // lines are read at most 255 characters at a time
constexpr std::size_t KEYWORD_ROOM = 24;

// Fills the settings from "Garvelin.cfg", finishes the directory settings, creates the message
// and log directories, derives the address and MAXMSG. Ends the run when the file is missing or
// a line is faulty.
void readconfigfile(Run &run);
// Parses one line; 0 when taken or ignored, 1 when faulty.
int readkeywords(Run &run, const std::string &CONFIGLINE);
// Slot 1..20 of the keyword that equals KEY ignoring case, 0 for none.
int validkeyword(const std::string &KEY);
// COUNTER + 1 while that position is inside the line, else 0 with the error message.
std::size_t checklineconfig(Run &run, std::size_t COUNTER, std::size_t length);

// A number as strtoll reads it: leading white space, sign, digits; 0 without digits.
std::int64_t textnumber(const std::string &text);
// ZONE, NET, NODE and POINT from an address text zone:net/node.point.
void deriveaddress(Run &run, const std::string &address);
