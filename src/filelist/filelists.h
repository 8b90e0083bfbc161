#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/activity.h"
#include "filelist/listchange.h"
#include "filelist/namefilter.h"
#include "journal/journalstate.h"
#include "platform/dirlock.h"
#include "platform/disk.h"
#include "platform/dosfs.h"
#include "platform/spillfile.h"

// What one read of an all-files list found about its lines, a span of whole lines at a time, so
// that a later pass over the same list can copy the spans that none of its steps wants without
// looking at their lines, once it has found their bytes the same as the read's.
struct ListSpan {
    static constexpr std::size_t HIGHEST_BYTES = 32;
    // The file offset after its last line; it begins where the one before it ends.
    std::uint64_t end = 0;
    // The contenthash of its bytes as the read found them.
    std::uint64_t checksum = 0;
    // Every line is of usual bytes, ends with carriage return and line feed and can be handed on
    // by a step that hands on plain lines (see Quiet).
    bool plain = true;
    // No line but a continuation line is one that cannot sort before a file name (a border).
    bool sortable = true;
    // Of its lines that begin with no blank: the shortest text (before the carriage return) and
    // the first HIGHEST_BYTES bytes of the highest one compared ignoring case (none: there is no
    // such line).
    std::size_t shortest = SIZE_MAX;
    std::array<char, HIGHEST_BYTES> highestbytes{};
    std::size_t highestlength = 0;
    std::string_view highest() const { return {highestbytes.data(), highestlength}; }
};

struct ListSpans {
    std::string list;       // the list they describe ("": none)
    std::uint64_t size = 0; // the bytes the read found in the list
    std::vector<ListSpan> spans;
};

// A change waiting for its list's pass, with the journal record it belongs to.
struct QueuedChange {
    ListChange change;
    long record = 0;   // 0: none (a run without a journal)
    bool told = false; // its tick was told already that the list cannot be written
    // Where the entry waits on the disk (then only brought back for a pass over its list).
    SpillFile::Place aside;
};

// The all-files lists that a stage changes: the changes waiting for their lists' passes and
// what is known of the lists read.
struct FileLists {
    FileLists(Disk &d, Activity &a, Journal &j, DirectoryLocks &l)
        : disk(d), activity(a), journal(j), directories(l), entries(d) {}
    FileLists(const FileLists &) = delete;
    FileLists &operator=(const FileLists &) = delete;

    Disk &disk;
    Activity &activity;
    Journal &journal;
    DirectoryLocks &directories; // kept out of by runs of other working directories

    std::deque<QueuedChange> pending;  // in the run's order, written at the end of each stage
    SpillFile entries;                 // the entries of the changes pending
    NameFilter names;                  // the name fields of the lists read
    std::vector<std::string> filtered; // the lists whose filter was looked at this stage
    std::vector<std::string> checked;  // the lists found readable or creatable this stage
    std::vector<ListSpans> spans;      // what the lines of the lists read are like
    // The area names, area boxes and list paths of the queued changes, each held once (a burst
    // queues thousands of changes, whose areas take turns).
    std::unordered_map<std::string_view, std::shared_ptr<const std::string>> texts;
};
