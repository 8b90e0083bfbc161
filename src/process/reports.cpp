/*
 * Builds the inbound stage's reports as text files, one entry at a time, and hands full ones to
 * `makemessage`. An entry writer first splits the report if it is full, then reads and journals
 * the tick's values, writes the entry from them and raises NUMBERMSG. That counter is shared by
 * all four reports, so one report has to be finished before another is begun. Text meant for a
 * report that could not be created is dropped, while ticks are still read, journalled and marked
 * processed.
 */
#include "process/reports.h"

#include "announce/announce.h"
#include "console/console.h"
#include "filelist/description.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

const std::string SEPARATOR = std::string(78, '-') + "\n";

// Writes to a report only when it could be created.
void put(FileWriter &stream, const std::string &text) {
    if (stream.isopen())
        stream.write(text);
}

// The stream has to be closed before this: the file is opened for truncation, so an earlier report
// of the same name loses its text.
void create(Run &run, FileWriter &stream, const char *name) {
    run.reports.NUMBERMSG = 0;
    // Entries of an earlier report of this name that was never announced stay pending.
    run.journal.inreport.erase(name);
    if (!stream.open(run.disk, name, WriteMode::truncate, true))
        printactivity(run, format("\nCannot create report file %s.", name));
}

// Closes a full report and announces it, unless it could not be written.
void announcefull(Run &run, FileWriter &stream, const char *name, const std::string &subject) {
    // The announcement has to be made before the caller opens the next report, which reuses the
    // name and empties the file.
    if (closereport(run, stream) == 0)
        makemessage(run, name, subject);
}

// Tested before an entry is written, not after. With MAXMSG 20 the twentieth entry leaves the
// report open and the twenty-first splits it; without a further entry the pass closes it itself.
bool full(const Run &run) {
    return run.reports.NUMBERMSG >= run.settings.MAXMSG;
}

// Reads the tick's values into the entry and the journal; the entry goes into `report`.
void readandmark(Run &run, int x, const std::string &tickfilename, const char *report) {
    // Reading comes first because `journalvalues` is given only `run` and so depends on the values
    // held there. The processed mark keeps later passes away from this tick.
    readtickvalues(run, tickfilename, x);
    run.intake.tick[x].processed = 1;
    journalvalues(run);
    journalentry(run, report);
}

// `writedescription` is handed the stream itself and does not go through `put`, so the check for a
// closed stream is repeated here.
void fileentry(Run &run, FileWriter &stream, int x) {
    if (stream.isopen())
        writedescription(run, stream, x);
}

// The lines of a dupe or bad entry after its first: tick, area, origin, file entry, separator.
void tickentry(Run &run, FileWriter &stream, int x) {
    // The origin comes from `run.intake`, not from the tick, so the values of tick x must have
    // been read or restored before this call.
    const TICK &tick = run.intake.tick[x];
    put(stream, format("Tick file           : %s\n", tick.tickfilename.c_str()));
    put(stream, format("Area                : %s\n", tick.areaname.c_str()));
    put(stream, format("File origin         : %s\n", run.intake.TICKORIGIN.c_str()));
    fileentry(run, stream, x);
    put(stream, SEPARATOR);
}

} // namespace

// A stream that was never opened gives 1 without a message, since `create` has already shown that
// failure.
int closereport(Run &run, FileWriter &stream) {
    if (!stream.isopen())
        return 1;
    // Taken before the close, for the message after it.
    std::string name = stream.path();
    if (stream.close())
        return 0;
    printactivity(run, format("\nCould not write report file %s.", name.c_str()));
    return 1;
}

void openknownstream(Run &run) {
    FileWriter &stream = run.reports.knownstream;
    create(run, stream, KNOWNREPORT);
    put(stream, "Today Garvelin processed the following files which areas are defined.\n");
    // Deleted tick files have no destination to name, so an empty line stands in for the
    // directory.
    if (run.on(DELETETICK))
        put(stream, "\n");
    else
        put(stream, format("\nAll tick files are moved to the directory : %s\n",
                           run.setting(TICKDEST).c_str()));
}

void openunknownstream(Run &run) {
    FileWriter &stream = run.reports.unknownstream;
    create(run, stream, UNKNOWNREPORT);
    put(stream, "Today Garvelin processed the following files which areas are undefined.\n");
    put(stream, "It is a good idea to run Garvelin again after defining these areas.\n");
    put(stream,
        format("\nAll files are moved to the directory : %s\n", run.setting(UNKNOWNAREA).c_str()));
}

void opendupestream(Run &run) {
    FileWriter &stream = run.reports.dupestream;
    create(run, stream, DUPESREPORT);
    put(stream, "Today Garvelin processed the following Dupe tick files.\n");
    put(stream, "A dupe means that you received more tick files concerning the same file.\n");
    put(stream,
        format("\nAll Tick File(s) are moved to the directory : %s\n", run.setting(DUPES).c_str()));
    // Dupe and bad reports have no area headers, so the line that sets off the first entry is
    // written here. In the known and unknown reports the area header ends with it.
    put(stream, SEPARATOR);
}

void openbadstream(Run &run) {
    FileWriter &stream = run.reports.badstream;
    create(run, stream, BADREPORT);
    put(stream, "Today Garvelin processed the following Bad files.\n");
    put(stream, "A -1 means that the information couldn't be retrieved.\n");
    put(stream,
        format("\n>All File(s) are moved to the directory : %s\n", run.setting(BADTICKS).c_str()));
    put(stream, SEPARATOR);
}

void writeheaderknown(Run &run, int x) {
    FileWriter &stream = run.reports.knownstream;
    put(stream, format("\n> Area        : %s", run.intake.tick[x].areaname.c_str()));
    // With one announcement per area the description is already the subject of the message.
    if (!run.on(ANNOUNCEPERAREA))
        put(stream, format("\n> Description : %s", run.areas.FILEECHODESC.c_str()));
    put(stream, format("\n> Directory   : %s\n", run.areas.FILEDEST.c_str()));
    put(stream, SEPARATOR);
}

void writeheaderunknown(Run &run, int x) {
    FileWriter &stream = run.reports.unknownstream;
    // The widths add up to the separator's 78 columns: 9 for "> Area : ", 16 for the name, one
    // space and 52 for the right-aligned text. A name longer than 16 characters is not cut and
    // makes the line longer.
    put(stream, format("\n> Area : %-16s %52s\n", run.intake.tick[x].areaname.c_str(),
                       "Description : Bugger knows."));
    put(stream, SEPARATOR);
}

namespace {

// When the report holds MAXMSG entries: finishes and announces it and begins a new one.
void splitknown(Run &run, int x) {
    Reports &reports = run.reports;
    if (!full(run))
        return;
    // The footer needs the stream still open and the total not yet zeroed, so it precedes both the
    // reset and the announcement.
    footer(reports.TOTALSIZEKNOWN, reports.knownstream);
    reports.TOTALSIZEKNOWN = 0;
    // At a change of area `run.areas` already belongs to tick x, so the subject is the description
    // saved after the previous tick.
    announcefull(run, reports.knownstream, KNOWNREPORT,
                 run.on(ANNOUNCEPERAREA) ? run.areas.OLDFILEECHODESC : KNOWNSUBJECT);
    openknownstream(run);
    // The new file has no area header yet, even when tick x continues the area of the entry before
    // it.
    writeheaderknown(run, x);
}

void splitunknown(Run &run, int x) {
    Reports &reports = run.reports;
    if (!full(run))
        return;
    footer(reports.TOTALSIZEUNKNOWN, reports.unknownstream);
    reports.TOTALSIZEUNKNOWN = 0;
    announcefull(run, reports.unknownstream, UNKNOWNREPORT, UNKNOWNSUBJECT);
    openunknownstream(run);
    writeheaderunknown(run, x);
}

// These reports carry no byte total and no area header, so closing, announcing and reopening is
// the whole split.
void splitdupes(Run &run) {
    if (!full(run))
        return;
    announcefull(run, run.reports.dupestream, DUPESREPORT, DUPESSUBJECT);
    opendupestream(run);
}

void splitbad(Run &run) {
    if (!full(run))
        return;
    announcefull(run, run.reports.badstream, BADREPORT, BADSUBJECT);
    openbadstream(run);
}

// A known entry: the file entry, and the older file it replaced.
void knownentry(Run &run, int x) {
    fileentry(run, run.reports.knownstream, x);
    if (!run.file.REPLACED.empty())
        put(run.reports.knownstream, format("%33sReplaces %s\n", "", run.file.REPLACED.c_str()));
}

void badentry(Run &run, const std::string &errormessage, int x) {
    put(run.reports.badstream, format(">Error              : %s\n", errormessage.c_str()));
    tickentry(run, run.reports.badstream, x);
}

} // namespace

// The split has to come first, so that the tick is journalled for the report that receives its
// entry and not for the one just announced. The entry is written after the reading because it
// prints the values held in `run`.
void writeknownmessy(Run &run, int x, const std::string &tickfilename) {
    splitknown(run, x);
    readandmark(run, x, tickfilename, KNOWNREPORT);
    knownentry(run, x);
    ++run.reports.NUMBERMSG;
}

void writeunknownmessy(Run &run, int x, const std::string &tickfilename) {
    splitunknown(run, x);
    readandmark(run, x, tickfilename, UNKNOWNREPORT);
    fileentry(run, run.reports.unknownstream, x);
    ++run.reports.NUMBERMSG;
}

// Marks the tick processed through `readandmark`; `processdupes` sets that flag itself only in the
// pending stage, where no entry is written.
void writedupemessy(Run &run, int x, const std::string &tickfilename) {
    splitdupes(run);
    readandmark(run, x, tickfilename, DUPESREPORT);
    tickentry(run, run.reports.dupestream, x);
    ++run.reports.NUMBERMSG;
}

void writebadmessy(Run &run, const std::string &errormessage, int x,
                   const std::string &tickfilename) {
    splitbad(run);
    readandmark(run, x, tickfilename, BADREPORT);
    badentry(run, errormessage, x);
    ++run.reports.NUMBERMSG;
}

// Leaves the processed flag and the journalled values alone. The report must already be open and,
// for known and unknown entries, have its area header, which is written here only after a split. A
// name other than the first three counts as the bad report, the one case that uses `errormessage`.
void writerecordedentry(Run &run, const std::string &report, const std::string &errormessage,
                        int x) {
    Reports &reports = run.reports;
    if (report == KNOWNREPORT) {
        splitknown(run, x);
        knownentry(run, x);
    } else if (report == UNKNOWNREPORT) {
        splitunknown(run, x);
        fileentry(run, reports.unknownstream, x);
    } else if (report == DUPESREPORT) {
        splitdupes(run);
        tickentry(run, reports.dupestream, x);
    } else {
        splitbad(run);
        badentry(run, errormessage, x);
    }
    journalentry(run, report);
    ++reports.NUMBERMSG;
}

void footer(std::int64_t SIZE, FileWriter &towrite) {
    put(towrite, SEPARATOR);
    // The cast makes the argument match %lld on platforms where `std::int64_t` is a `long`.
    put(towrite,
        format("\n> Total bytes of announced files : %lld\n", static_cast<long long>(SIZE)));
}

void announcereport(Run &run, int closed, const char *report, const char *subject) {
    if (closed == 0) {
        // A null `subject` marks the known report, whose subject depends on ANNOUNCEPERAREA.
        std::string text = subject                   ? subject
                           : run.on(ANNOUNCEPERAREA) ? run.areas.FILEECHODESC
                                                     : KNOWNSUBJECT;
        makemessage(run, report, text);
    }
    // Done for a failed report as well, so that no partly written file stays behind.
    dosremove(run.disk, report);
}
