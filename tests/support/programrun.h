#pragma once
// Starts the built garvelin program as a process in a directory, as a mailer's script would.
#include <string>
#include <vector>

struct ProgramResult {
    int exitcode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs garvelin in `directory` with GARVELIN_DRIVE_C set to it. With `frozentime`
// ("2026-12-22 10:11:12") the clock is frozen there by faketime.
ProgramResult rungarvelin(const std::string &directory, const std::string &frozentime = "",
                          const std::vector<std::string> &arguments = {});

bool commandavailable(const std::string &name);
// Runs a shell command and gives its standard output.
std::string shelloutput(const std::string &command);
// The text quoted for a POSIX shell.
std::string shellquote(const std::string &text);
