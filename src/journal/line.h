#pragma once
// One line of the journal: fields separated by tabs, every byte below 32, the tab's escape
// character and DEL written as escapes, and a check sum of the rest at its end, so that a line
// cut short or edited by hand is told from a line as the program wrote it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The line with its line feed.
std::string encodejournalline(const std::vector<std::string> &fields);
// The fields of a line given without its line feed; none when the line is not one that
// encodejournalline makes.
std::optional<std::vector<std::string>> decodejournalline(std::string_view line);
