#pragma once
// The kinds of line of a tick file and the rules for the names taken from them.
#include <optional>
#include <string>

#include "intake/tick.h"

// Room of one line read from a tick file: at most 1023 characters with the line end.
constexpr std::size_t TICKLINE_ROOM = 1024;

// The value of a line of kind `keyword` ("Area ", "File ", ...: matched ignoring case from the
// first column), without its line end; none when the line is of another kind.
std::optional<std::string> tickvalue(const std::string &line, const std::string &keyword);

// Appends the value without its blanks while the name is shorter than `room`.
void addname(std::string &name, const std::string &value, std::size_t room);

// The file name (or pattern) that a Replaces line names: read as a File line is, without its
// blanks; with `longnames` as written but for the blanks around it, as a long name keeps its
// blanks. A name cut to its room is one byte too long to be usable.
std::string replacedname(const std::string &value, bool longnames);

// Appends the value as it is, cut where the text reaches `room`.
void addtext(std::string &text, const std::string &value, std::size_t room);

// Appends the value as addtext does, after one blank when both the text and the value hold
// something: several lines of words read as one text.
void addwords(std::string &text, const std::string &value, std::size_t room);

// Why a file name from a tick file cannot be used in the directory being processed; none for a
// DOS 8.3 name (with `longnames` a usable long name) without control bytes, and for an empty name.
NameFault namefault(const std::string &name, bool longnames);

// The name as a report shows it: each control byte replaced by '?'.
std::string shownname(const std::string &name);
