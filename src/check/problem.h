#pragma once
// A problem that `--check` found, with the number of the line it is about.
#include <string>

struct Problem {
    int linenumber = 0;    // of Garvelin.cfg or the file-area list; 0 for a built-in default
    std::string text;      // without the line number
    bool breaksrun = true; // false: a warning, a run works but maybe not as meant
};
