#pragma once
// Reading a report file into the lines of an announcement.
#include <functional>
#include <string>

class TextReader;

// Calls `line` for each piece of the report as read with a room of 80 (at most 79 characters),
// its final line feed removed. False when a read error stopped the reading.
bool readreport(TextReader &report, const std::function<void(const std::string &)> &line);
