#pragma once
// How a module ends the run early: endrun throws RunEnded, and the driver, which catches it,
// closes everything and returns `code` as the exit code.

struct RunEnded {
    int code;
};

[[noreturn]] inline void endrun(int code) {
    throw RunEnded{code};
}
