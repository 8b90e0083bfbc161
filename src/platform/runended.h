#pragma once
// How a module ends the run early: endrun throws RunEnded, and the driver, which catches it,
// closes everything and returns `code` as the exit code. A fatal error (code 1) gives its
// reason, one line without a line end, which goes to standard error.
#include <string>

struct RunEnded {
    int code;
    std::string reason;
};

[[noreturn]] inline void endrun(int code, std::string reason = "") {
    throw RunEnded{code, std::move(reason)};
}
