#pragma once
// What the disk may hold after a power cut during a traced run, in a weak persistence model: a
// file's bytes are on disk only up to its last fsync or fdatasync (a new file never synced is
// empty), and a change of names only once every directory it touched has been fsync'ed since.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/filetree.h"
#include "support/fschanges.h"

struct TracedRun {
    FileTree initial;
    std::vector<FsChange> changes;
    std::set<long> journal; // the files that were the journal
};

// Which changes of the first `prefix` reach the disk.
struct CrashState {
    enum class Data {
        kept,          // every byte written
        synced,        // every file as it was at its last sync
        journalsynced, // the journal as at its last sync, other files as written
        journaltorn,   // the journal as at its last sync and half of what came after it
    };
    std::size_t prefix = 0;
    std::vector<bool> namelost; // by change: the name change does not reach the disk
    Data data = Data::kept;
};

// By change of the prefix: true for a name change that no later directory sync of the prefix
// made durable.
std::vector<bool> unsyncednames(const TracedRun &run, std::size_t prefix);
// True when some file of the journal has bytes after its last sync at the end of the prefix.
bool journalunsynced(const TracedRun &run, std::size_t prefix);
// A name change that the state loses although a journal line written after it is on disk, and
// the write of that line: {lost, write}, or {0, 0} for none. Such a line tells the next run of a
// step that, on this disk, was not made.
std::pair<std::size_t, std::size_t> lostbeforejournalline(const TracedRun &run,
                                                          const CrashState &state);
// The tree the state leaves. A name change kept whose name is no longer there (its file was
// created by a change that is lost) is left out as well.
FileTree crashtree(const TracedRun &run, const CrashState &state);
