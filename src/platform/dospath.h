#pragma once
// DOS-style paths on the host. "X:" at the start names a drive, mapped to the host directory in
// the environment variable GARVELIN_DRIVE_X; "\" and "/" both separate components (a run of them
// counts as one); without a drive a path that starts with a separator is absolute on the host,
// any other is relative to the current directory. Each existing component is found ignoring
// ASCII case (an exact match wins, else the first in name order); a missing component keeps its
// spelling.
#include <optional>
#include <string>

#include "platform/asciicase.h"

// Host path of a DOS-style path; none when the path names a drive that is not mapped.
std::optional<std::string> hostpath(const std::string &dospath);

// Both "\\" and "/" separate the components of a DOS-style path.
inline bool isseparator(char c) {
    return c == '\\' || c == '/';
}
