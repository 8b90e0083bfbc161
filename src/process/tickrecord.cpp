/*
 * Gathers what the journal needs about one tick into a record and only returns it; nothing is
 * written here, so a pass can collect several and hand them over together through writerecords.
 */
#include "process/tickrecord.h"

JournalRecord tickrecord(const Stage &stage, RecordKind kind, const Tick &tick,
                         const std::string &tickorigin, const std::string &tickdestination,
                         const std::string &fileorigin, const std::string &filedestination,
                         const std::string &reason) {
    JournalRecord r;
    r.kind = kind;
    r.announce = kind != RecordKind::pending && stage.settings.on(ANNOUNCEFILES);
    r.tickfilename = tick.tickfilename;
    r.filename = tick.filename;
    r.areaname = tick.areaname;
    r.tickorigin = tickorigin;
    r.tickdestination = tickdestination;
    r.fileorigin = fileorigin;
    r.filedestination = filedestination;
    r.reason = reason;
    // Origin and description come from the tick, the four paths above from the caller.
    r.values.origin = tick.origin;
    r.values.description = tick.description;
    return r;
}
