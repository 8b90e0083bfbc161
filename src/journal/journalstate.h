#pragma once
// What the journal holds about the ticks of this run and of interrupted runs before it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/arealookup.h"
#include "console/activity.h"
#include "journal/numberedflags.h"
#include "platform/disk.h"
#include "platform/dostext.h"

inline constexpr const char *JOURNAL_FILE = "Garvelin.jnl";

// The kinds of record: a tick of a listed area in the inbound stage and in the pending stage, of
// an unlisted area, a dupe and a bad tick.
enum class RecordKind : char { known = 'K', pending = 'P', unknown = 'U', dupe = 'D', bad = 'B' };

// The values of a file entry in a report or an all-files list besides its name, known once the
// file has moved and the tick file has been read.
struct EntryValues {
    std::int64_t size = -1;            // bytes, or -1 when not obtained
    std::string date = "-1";           // "%s-%2u-%u", or "-1" when not obtained
    std::string origin;                // the tick's origin
    std::string description;           // the tick's description
    std::vector<std::string> replaced; // the older files of the area that it replaced
    bool operator==(const EntryValues &) const = default;
};

// One tick as it was handled: where its files went, what its report entry shows and which of
// its steps are done.
struct JournalRecord {
    long id = 0;
    RecordKind kind = RecordKind::known;
    bool announce = false; // its entry goes into an announcement
    std::string tickfilename, filename, areaname;
    std::string tickorigin, tickdestination; // no destination: the tick file is deleted
    std::string fileorigin, filedestination; // none: the file does not move
    Area area;                               // of a tick of a listed area
    std::string reason;
    // The values of its entry (replaced may be known before the others). The record holds the
    // tick's origin and description from the start, so that its entry can be made after a power
    // cut that left the tick file moved and its values unwritten (records of earlier versions
    // hold none).
    bool hasvalues = false;
    EntryValues values{-1, "", "", "", {}};
    bool listed = false;    // its all-files list entry is written
    bool ticked = false;    // its tick file has left its directory
    bool announced = false; // an announcement carrying its entry is published
    std::string listing;    // the list's hidden replacement while it is being put in place

    bool needslist() const { return kind == RecordKind::known || kind == RecordKind::pending; }
    bool finished() const {
        return hasvalues && (listed || !needslist()) && ticked && (announced || !announce);
    }
    bool operator==(const JournalRecord &) const = default;
};

// The entries of a FILE_ID listing that have become tick files, while the listing is still
// there: a run that converts it again skips them. Only for the listing as it was (its size and
// time): a new listing of the same name is converted whole.
struct ListingConversion {
    std::int64_t size = 0, modified = 0;
    std::set<int> converted; // numbers (from 0) of the entries whose tick files are made
    bool operator==(const ListingConversion &) const = default;
};

// A GRVL tick file made from a FILE_ID listing, as it was when it got its name: a later run
// takes the file at that path for the system's own only while it is still that file.
struct OwnTick {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0;
    bool operator==(const OwnTick &) const = default;
};

struct Journal {
    Journal(Disk &d, Activity &a) : disk(d), activity(a) {}
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    Disk &disk;
    Activity &activity;
    bool active = false;  // the run keeps a journal (a run of single modules in a test does not)
    bool resumed = false; // it began with the journal of an interrupted run
    FileWriter file;      // Garvelin.jnl, appended a line at a time
    bool opened = false;  // the file was opened for this run's first line
    bool failed = false;  // a line could not be written (shown once)
    bool left = false;    // the run ended leaving a journal for the next one
    std::map<long, JournalRecord> records; // in the order they were made
    // Records of this run whose steps are all done but their list entry: only their numbers are
    // kept, their lines being in the journal file (read back should they stay unfinished), and
    // whether their files are known to be on the disk (they were announced).
    NumberedFlags unlisted;
    long nextid = 1;
    long firstnew = 1; // the first record of this run: those before are an interrupted run's
    long current = 0;  // the record of the tick being handled, 0 for none
    std::map<std::string, std::vector<long>> inreport; // report file -> records of its entries
    std::vector<long> announcing;                      // records of the report being announced now
    std::vector<long> inpacket; // records announced in the run's packet, not yet named
    std::map<std::string, ListingConversion> conversions; // listing path -> what is converted
    std::map<std::string, OwnTick> ownticks;              // tick file path -> the file made there
    std::string listing;                                  // the listing being converted now
    int entry = -1; // its entry whose tick file is being written
    // Marks that tell of changes not yet known to be on the disk, each with the number of
    // changes made when it was noted (Disk::changesmade); written once those are synced.
    std::vector<std::pair<std::uint64_t, std::string>> marks;
};
