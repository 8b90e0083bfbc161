#pragma once
#include <cstdint>
#include <vector>

#include "run/listchange.h"
#include "run/listspans.h"
#include "run/namefilter.h"

// A change waiting for its list's pass, with the journal record it belongs to.
struct QueuedChange {
    ListChange change;
    long record = 0;   // 0: none (a run without a journal)
    bool told = false; // its tick was told already that the list cannot be written
};

struct FileList {
    std::int64_t EXISTOLDTOTAL = 0;    // size of the entry that the current tick replaces
    std::vector<QueuedChange> pending; // in the run's order, written at the end of each stage
    NameFilter names;                  // the name fields of the list touched last
    std::vector<ListSpans> spans;      // what the lines of lists read this stage are like
};
