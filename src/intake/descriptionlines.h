#pragma once
// Descriptions of several lines: the Ldesc lines of a tick, the lines of a FILE_ID.DIZ.
#include <string>
#include <string_view>
#include <vector>

// The lines of `text` read as DOS text: carriage returns and NUL bytes are dropped, a Ctrl-Z
// ends the text; each line without its line feed.
std::vector<std::string> textlines(std::string_view text);

// The description that the lines make: each line without its trailing blanks, in its order,
// separated by line feeds, cut to `room` characters. Empty lines between lines of text stay;
// those before the first and after the last line of text carry nothing and are left out. ""
// when no line holds text.
std::string linesdescription(const std::vector<std::string> &lines, std::size_t room);
