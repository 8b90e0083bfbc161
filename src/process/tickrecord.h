#pragma once
// The journal record of a tick about to be handled by a pass.
#include <string>

#include "journal/journalstate.h"
#include "process/stage.h"

// Its entry is announced when announcements are on, except in the pending stage.
JournalRecord tickrecord(const Stage &stage, RecordKind kind, const Tick &tick,
                         const std::string &tickorigin, const std::string &tickdestination,
                         const std::string &fileorigin, const std::string &filedestination,
                         const std::string &reason = "");
