#pragma once
// Month numbers and the abbreviations of every date text.
struct dates {
    unsigned i;
    const char *name;
};

extern const dates months[12];
