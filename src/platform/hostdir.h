#pragma once
// Reading host directories as they are now: every call looks at the disk, nothing is kept.
#include <optional>
#include <string>
#include <vector>

struct HostEntry {
    std::string name;
    bool searchable = false; // a regular, non-hidden file with a valid 8.3 name
};

// The entries of a host directory, without "." and ".."; none when it cannot be read.
std::optional<std::vector<HostEntry>> readhostdirectory(const std::string &hostdir);

// The spelling of `name` in host directory `dir` when it is there in another case: the first
// entry in byte order that equals it ignoring case; none when no entry does.
std::optional<std::string> otherspelling(const std::string &dir, const std::string &name);

// `name` in host directory `dir`; joining onto "." (the current directory) gives the bare name.
std::string hostjoin(const std::string &dir, const std::string &name);
