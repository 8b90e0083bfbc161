#pragma once
// DOS-style paths on the host. "X:" at the start names a drive, mapped to the host directory in
// the environment variable GARVELIN_DRIVE_X; "\" and "/" both separate components (a run of them
// counts as one); without a drive a path that starts with a separator is absolute on the host,
// any other is relative to the current directory. Each existing component is found ignoring
// ASCII case (an exact match wins, else the first in name order); a missing component keeps its
// spelling.
#include <optional>
#include <string>
#include <vector>

#include "platform/asciicase.h"

// A DOS-style path taken apart: the host directory where its lookup starts (the drive's
// directory, the host root or ".") and the components below it as written. On a drive, "." and
// ".." are taken as DOS takes them already: ".." goes back one component and stays at the
// drive's root, so no path leaves the drive's directory.
struct DosPathParts {
    std::string start;
    std::vector<std::string> components;
};
// None when the path names a drive that is not mapped.
std::optional<DosPathParts> dospathparts(const std::string &dospath);

// Host path of a DOS-style path; none when the path names a drive that is not mapped.
std::optional<std::string> hostpath(const std::string &dospath);
// The host path of a DOS-style path with every component as written, without looking at the
// disk; none when the path names a drive that is not mapped.
std::optional<std::string> writtenhostpath(const std::string &dospath);

// Both "\\" and "/" separate the components of a DOS-style path.
inline bool isseparator(char c) {
    return c == '\\' || c == '/';
}
