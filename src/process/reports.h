#pragma once
// The four report files of the inbound stage: their streams, layouts, totals and the split of a
// long report into announcements of at most MAXMSG entries.
#include <cstdint>
#include <string>

#include "platform/dostext.h"
#include "platform/saturating.h"

struct Run;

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
inline constexpr const char *WRONGCRC = "Wrong CRC in tick file.";
inline constexpr const char *WRONGSIZE = "Wrong size in tick file.";
inline constexpr const char *UNKNOWNSENDER = "Tick file from an unknown sender.";
inline constexpr const char *WRONGPASSWORD = "Wrong password in tick file.";

// Set NUMBERMSG to 0, create or empty the report and write its file header. A report that
// cannot be created is reported; its stream stays closed and nothing is written to it.
void openknownstream(Run &run);
void openunknownstream(Run &run);
void opendupestream(Run &run);
void openbadstream(Run &run);

// Area header for the area of tick x.
void writeheaderknown(Run &run, int x);
void writeheaderunknown(Run &run, int x);

// One entry for tick x, whose tick file lies at `tickfilename`; the report is finished,
// announced and begun anew first when it already holds MAXMSG entries. A known entry names the
// older file that the new one replaced (REPLACED), if any.
void writeknownmessy(Run &run, int x, const std::string &tickfilename);
void writeunknownmessy(Run &run, int x, const std::string &tickfilename);
void writedupemessy(Run &run, int x, const std::string &tickfilename);
void writebadmessy(Run &run, const std::string &errormessage, int x,
                   const std::string &tickfilename);

// The separator line and the byte total SIZE.
void footer(std::int64_t SIZE, FileWriter &towrite);

// The entry of tick x into `report` (one of the four names) from the values held now, as an
// interrupted run read them: the tick file is not read again.
void writerecordedentry(Run &run, const std::string &report, const std::string &errormessage,
                        int x);

// Closes a finished report: 0 when it was written, 1 when it could not be created or written
// (so there is nothing to announce; a failed write is shown).
int closereport(Run &run, FileWriter &stream);
// After a report has been closed with status `closed`: announces it when it was written (0),
// with `subject`, or without one (the known report) with the area's description when each
// area is announced alone, else KNOWNSUBJECT; then removes the report file.
void announcereport(Run &run, int closed, const char *report, const char *subject);
