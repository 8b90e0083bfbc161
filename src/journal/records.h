#pragma once
// The journal as text: the lines that make up the records, and reading them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journalstate.h"

// The lines of one record as they stand once its steps so far are done.
std::string recordlines(const JournalRecord &record);
// Each line of the journal, as appended while a run works.
std::string tickline(const JournalRecord &record);   // the record, before its first change
std::string valuesline(const JournalRecord &record); // the values of its entry
std::string markline(char mark, long id); // 'S' listed, 'T' tick moved, 'M' announced, 'X' dropped
std::string replacingline(long id, const std::string &older); // before the older file goes
std::string listingline(long id, const std::string &temporary);
std::string publishingline(const std::string &temporary, const std::vector<long> &ids);
std::string withdrawnline(const std::string &temporary);
// Entry `entry` of the listing becomes the tick file `name` (named after the line, when it is
// not known to be named already: then "" ).
std::string convertingline(const std::string &listing, const ListingConversion &conversion,
                           int entry, const std::string &name);
// The listing is gone: its conversion is done.
std::string convertedline(const std::string &listing);
// The lines of a listing's conversion as they stand.
std::string conversionlines(const std::string &listing, const ListingConversion &conversion);
// The tick file `path` made from a listing entry is about to be named.
std::string owntickline(const std::string &path, const OwnTick &tick);

struct JournalText {
    std::map<long, JournalRecord> records;
    std::map<std::string, ListingConversion> conversions;
    std::map<std::string, OwnTick> ownticks; // as written: whether each is still there is not told
    std::vector<int> badlines;               // numbers (from 1) of the lines that could not be used
    long nextid = 1;                         // above every number the journal uses
};

// Reads a journal. A hidden replacement that a line names as about to be put in place (a list,
// a message, a packet) has been put in place when it no longer exists, and a tick file named
// as about to be made from a listing entry has been made when it exists; a listing that no
// longer exists has been converted whole: `exists` tells.
// Records that are finished are left out.
JournalText readjournal(std::string_view text,
                        const std::function<bool(const std::string &)> &exists);
