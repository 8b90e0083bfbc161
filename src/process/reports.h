#pragma once
// The four report files of the inbound stage: their streams, layouts, totals and the split of a
// long report into announcements of at most MAXMSG entries.
#include <cstdint>
#include <string>

#include "platform/dostext.h"
#include "platform/saturating.h"

#include "announce/announcer.h"
#include "config/arealookup.h"
#include "config/settings.h"
#include "console/activity.h"
#include "intake/tick.h"
#include "journal/journalstate.h"
#include "platform/disk.h"

// Report files in the current directory and the subjects they are announced with.
inline constexpr const char *KNOWNREPORT = "KNOWN.$GV";
inline constexpr const char *UNKNOWNREPORT = "UNKNOWN.$GV";
inline constexpr const char *DUPESREPORT = "DUPES.$GV";
inline constexpr const char *BADREPORT = "BAD.$GV";
inline constexpr const char *KNOWNSUBJECT = "Arrived files.";
inline constexpr const char *UNKNOWNSUBJECT = "Arrived files from unknown area.";
inline constexpr const char *DUPESSUBJECT = "Arrived dupe tick files!";
inline constexpr const char *BADSUBJECT = "Arrived bad tick files!";

// Reasons the bad pass gives.
inline constexpr const char *NOFILEFOUND = "No file found.";
inline constexpr const char *EMPTYFIELD = "Empty field in tick file.";
inline constexpr const char *NOFILENAME = "No filename in tick file.";
inline constexpr const char *FILENOTFOUND = "File not found.";
inline constexpr const char *NOT83NAME = "File name is not a DOS 8.3 name.";
inline constexpr const char *CONTROLNAME = "File name holds a control character.";
inline constexpr const char *UNUSABLENAME = "File name is not usable.";
inline constexpr const char *WRONGCRC = "Wrong CRC in tick file.";
inline constexpr const char *WRONGSIZE = "Wrong size in tick file.";
inline constexpr const char *UNKNOWNSENDER = "Tick file from an unknown sender.";
inline constexpr const char *WRONGPASSWORD = "Wrong password in tick file.";

// The four report files of the inbound stage and what their entries have added up to.
struct Reports {
    Reports(const Settings &s, Disk &d, Activity &a, Journal &j, Announcer &n)
        : settings(s), disk(d), activity(a), journal(j), announcer(n) {}
    Reports(const Reports &) = delete;
    Reports &operator=(const Reports &) = delete;

    const Settings &settings;
    Disk &disk;
    Activity &activity;
    Journal &journal;
    Announcer &announcer;

    FileWriter knownstream;
    FileWriter unknownstream;
    FileWriter dupestream;
    FileWriter badstream;
    std::int64_t numbermsg = 0; // entries in the report being written
    std::int64_t totalsizeknown = 0;
    std::int64_t totalsizeunknown = 0;
    // The description of the area whose entries the known report holds: its subject when each
    // area is announced alone.
    std::string areadescription;
};

// One tick's entry: the tick, the path of its tick file, the status shown with it and the
// values of its file.
struct ReportEntry {
    const Tick &tick;
    const std::string &tickfilename;
    const std::string &status;
    const EntryValues &values;
};

// Set numbermsg to 0, create or empty the report and write its file header. A report that
// cannot be created is reported; its stream stays closed and nothing is written to it.
void openknownstream(Reports &reports);
void openunknownstream(Reports &reports);
void opendupestream(Reports &reports);
void openbadstream(Reports &reports);

// Area header for the area of a tick.
void writeheaderknown(Reports &reports, const std::string &areaname, const Area &area);
void writeheaderunknown(Reports &reports, const std::string &areaname);

// One entry; the report is finished, announced and begun anew first when it already holds
// MAXMSG entries. The tick is shown, its values go into the journal. A known entry names the
// older files that the new one replaced, if any.
void writeknownmessy(Reports &reports, const ReportEntry &entry, const Area &area);
void writeunknownmessy(Reports &reports, const ReportEntry &entry);
void writedupemessy(Reports &reports, const ReportEntry &entry);
void writebadmessy(Reports &reports, const std::string &errormessage, const ReportEntry &entry);

// The separator line and the byte total size.
void footer(std::int64_t size, FileWriter &towrite);

// The entry of a record into `report` (one of the four names) from its values, as an
// interrupted run recorded them: the tick is neither shown nor read again.
void writerecordedentry(Reports &reports, const std::string &report,
                        const std::string &errormessage, const ReportEntry &entry,
                        const Area &area);

// Closes a finished report: 0 when it was written, 1 when it could not be created or written
// (so there is nothing to announce; a failed write is shown).
int closereport(Reports &reports, FileWriter &stream);
// After a report has been closed with status `closed`: announces it when it was written (0),
// with `subject`, or without one (the known report) with the area's description when each
// area is announced alone, else KNOWNSUBJECT; then removes the report file.
void announcereport(Reports &reports, int closed, const char *report, const char *subject);
