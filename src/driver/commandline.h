#pragma once
// What the command line asks for. Parsing only reads the arguments, so main acts on the result.
#include <string>
#include <vector>

enum class Action { run, check, help, version, usageerror };

struct CommandLine {
    Action action = Action::run;
    // The directories of the -C options, to be entered in turn (as make and git do).
    std::vector<std::string> directories;
    std::string error;   // what was wrong, for Action::usageerror
    bool dryrun = false; // --dry-run: the run changes nothing on disk
};

CommandLine parsecommandline(int argc, const char *const *argv);

// The text of --help, also shown on standard error after a usage error.
extern const char USAGE[];
