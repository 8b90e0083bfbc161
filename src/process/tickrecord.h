#pragma once
// The journal record of a tick about to be handled by a pass.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/journal.h"

#include "journal/journalstate.h"
#include "process/stage.h"

// Its entry is announced when announcements are on, except in the pending stage.
JournalRecord tickrecord(const Stage &stage, RecordKind kind, const Tick &tick,
                         const std::string &tickorigin, const std::string &tickdestination,
                         const std::string &fileorigin, const std::string &filedestination,
                         const std::string &reason = "");

// Writes the records of the ticks a pass is about to handle at once, before the first change of
// any of them (see journalticks); each planned tick with a record gets its number in `id` (the
// record itself goes to the journal).
template <typename Planned> void writerecords(Journal &journal, std::vector<Planned> &planned) {
    std::vector<JournalRecord> records;
    for (Planned &p : planned)
        if (p.record)
            records.push_back(std::move(*p.record));
    std::vector<long> ids = journalticks(journal, std::move(records));
    auto id = ids.begin();
    for (Planned &p : planned)
        if (p.record)
            p.id = *id++;
}
