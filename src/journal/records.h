#pragma once
// The journal as text: the lines that make up the records, and reading them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/state.h"

// The lines of one record as they stand once its steps so far are done.
std::string recordlines(const JournalRecord &record);
// Each line of the journal, as appended while a run works.
std::string tickline(const JournalRecord &record);   // the record, before its first change
std::string valuesline(const JournalRecord &record); // the values of its entry
std::string markline(char mark, long id); // 'S' listed, 'T' tick moved, 'M' announced, 'X' dropped
std::string listingline(long id, const std::string &temporary);
std::string publishingline(const std::string &temporary, const std::vector<long> &ids);
std::string withdrawnline(const std::string &temporary);

struct JournalText {
    std::map<long, JournalRecord> records;
    std::vector<int> badlines; // numbers (from 1) of the lines that could not be used
    long nextid = 1;           // above every number the journal uses
};

// Reads a journal. A hidden replacement that a line names as about to be put in place (a list,
// a message, a packet) has been put in place when it no longer exists: `exists` tells.
// Records that are finished are left out.
JournalText readjournal(std::string_view text,
                        const std::function<bool(const std::string &)> &exists);
