#pragma once
// The replay floor's plan: the least file-system work that turns the tree before a run into the
// tree after it, with the durability that SYNC Y promises, derived from the two trees of a real
// run (so the floor does what the program did, no more and no less).
//
// What the floor does, in this order:
//  1. reads the configuration and the file-area list once each (64 KiB reads);
//  2. makes each directory the run made;
//  3. creates the journal; then, in as many rounds as the run had (149 ticks each), one journal
//     write of 128 bytes per tick of the round and one fdatasync, followed by the round's share
//     of the tick reads and the renames: each tick file (a moved or removed *.tic) and each
//     removed file (a listing the run read) is read once, and each moved file (an arrived file
//     into its area, a tick file into the tick directory) is renamed once;
//  4. reads and rewrites each replaced file once (the all-files lists): the old bytes copied into
//     a temporary beside it, grown or cut to the new size, fdatasync, rename over the old one;
//  5. writes each new file (announcements, the MSGID file) as a temporary, fdatasync, rename;
//     the log and empty files (the lock file) are written in place without a sync, as the
//     program leaves them;
//  6. changes each file that kept its inode (the log of a system run before) in place;
//  7. removes each removed file, and the journal;
//  8. fsyncs each directory that any of the above changed, once.
// File contents are filler bytes of the right sizes: only the amount of work matters.
#include "treestate.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReplayStep {
    enum Kind {
        read,
        makedirectory,
        openjournal,
        journal,
        rename,
        rewrite,
        create,
        update,
        remove,
        closejournal,
        syncdirectory
    };
    Kind kind = read;
    std::string path;          // below the root
    std::string target;        // rename: the new path
    std::uint64_t size = 0;    // rewrite, create, update: the new size; journal: bytes written
    std::uint64_t oldsize = 0; // update: the size before
    bool durable = false;      // create, update: fdatasync'ed
};

struct ReplayInputs {
    std::vector<std::string> readonly; // files every run reads whole (configuration, area list)
    std::vector<std::string> unsynced; // files the program writes without a sync (log, lock)
    long ticks = 0;                    // ticks the run took
    long roundsize = 149;              // ticks per round
};

std::vector<ReplayStep> planreplay(const TreeState &before, const TreeState &after,
                                   const ReplayInputs &inputs);

// Counts of the plan's work, for the report.
struct ReplayCounts {
    long reads = 0, renames = 0, rewrites = 0, creates = 0, removes = 0, syncs = 0;
};
ReplayCounts countreplay(const std::vector<ReplayStep> &plan);

// The plan as text, one step a line, and back; false when the text is not a plan.
std::string plantext(const std::vector<ReplayStep> &plan);
bool parseplan(const std::string &text, std::vector<ReplayStep> &plan);
