#pragma once
// DOS-style paths on the host. "X:" at the start names a drive, mapped to the host directory in
// the environment variable GARVELIN_DRIVE_X; "\" and "/" both separate components (a run of them
// counts as one); without a drive a path that starts with a separator is absolute on the host,
// any other is relative to the current directory. Each existing component is found ignoring
// ASCII case (an exact match wins, else the first in name order); a missing component keeps its
// spelling.
#include <optional>
#include <string>
#include <string_view>

// Host path of a DOS-style path; none when the path names a drive that is not mapped.
std::optional<std::string> hostpath(const std::string &dospath);

// The same for a path asked for again and again, as a search for a free number asks for the
// directories of every name it tries: the results of recent calls are kept while the drive
// mapping and every cached directory listing stay as they were. nullptr when the drive is not
// mapped; valid until the next call.
const std::string *lasthostpath(const std::string &dospath);

// ASCII case folding as strncasecmp does it; bytes above 127 are never folded.
char lowerascii(char c);
bool equalsignorecase(std::string_view a, std::string_view b);
// strncasecmp over at most n characters: <0, 0, >0.
int compareignorecase(std::string_view a, std::string_view b, std::size_t n);
