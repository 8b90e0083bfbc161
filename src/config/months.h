#pragma once
// The month abbreviations of every date text.

struct dates {
    unsigned i; // month number, 1..12
    const char *name;
};

extern const dates months[12];
