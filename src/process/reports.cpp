/*
 * Writes the text of the known, unknown, dupe and bad reports and cuts each into pieces of at most
 * MAXMSG entries. A pass opens a report, adds entries and closes it; before an entry goes into a
 * full report, that report is closed, announced and begun anew under the same name. The four
 * reports share the counter `numbermsg`, so entries of two reports must not be mixed. When a
 * report could not be created its stream stays closed and its text is dropped, while ticks are
 * still shown and journalled.
 */
#include "process/reports.h"

#include "announce/announce.h"
#include "filelist/description.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/format.h"

namespace {

const std::string SEPARATOR = std::string(78, '-') + "\n";

// Writes to a report only when it could be created.
void put(FileWriter &stream, const std::string &text) {
    if (stream.isopen())
        stream.write(text);
}

void create(Reports &reports, FileWriter &stream, const char *name) {
    // Also ends a split: left at MAXMSG, the count would make every following entry split the
    // report again.
    reports.numbermsg = 0;
    // Entries of an earlier report of this name that was never announced stay pending.
    reports.journal.inreport.erase(name);
    if (Result<void> opened = stream.open(reports.disk, name, WriteMode::truncate, true); !opened)
        printfailure(reports.activity, format("Cannot create report file %s", name),
                     opened.failure());
    // A report that is announced is removed once it is; after a power cut before, the next run
    // writes it anew from the journal.
    if (reports.settings.on(ANNOUNCEFILES))
        stream.skipsync();
}

// Closes a full report and announces it, unless it could not be written.
void announcefull(Reports &reports, FileWriter &stream, const char *name,
                  const std::string &subject) {
    // A report that failed to close is not announced, but the callers still begin a new one, so
    // later entries are not lost with it.
    if (closereport(reports, stream) == 0)
        makemessage(reports.announcer, name, subject);
}

bool full(const Reports &reports) {
    // With a MAXMSG of 3, the fourth entry finds a count of 3 and goes into a new report.
    // processknown sets the count to MAXMSG itself to force a split at a change of area.
    return reports.numbermsg >= reports.settings.maxmsg;
}

// Shows the tick and puts its values into the journal; its entry goes into `report`.
void showandrecord(Reports &reports, const ReportEntry &entry, const char *report) {
    // Callers split first: create erases what the journal's `inreport` holds under the report's
    // name, so an entry noted before the split would be noted too early.
    readtickvalues(reports.activity, entry.tick, entry.status, entry.tickfilename);
    journalvalues(reports.journal, entry.values);
    journalentry(reports.journal, report);
}

// Tests the stream itself because writedescription writes to it directly and not through put.
void fileentry(FileWriter &stream, const ReportEntry &entry) {
    if (stream.isopen())
        writedescription(stream, entry.tick.filename, entry.values);
}

// The lines of a dupe or bad entry after its first: tick, area, origin, file entry, separator.
void tickentry(FileWriter &stream, const ReportEntry &entry) {
    put(stream, format("Tick file           : %s\n", entry.tick.tickfilename.c_str()));
    put(stream, format("Area                : %s\n", entry.tick.areaname.c_str()));
    put(stream, format("File origin         : %s\n", entry.values.origin.c_str()));
    fileentry(stream, entry);
    put(stream, SEPARATOR);
}

} // namespace

int closereport(Reports &reports, FileWriter &stream) {
    // Silent, as a failed creation was already shown by create.
    if (!stream.isopen())
        return 1;
    // Taken before the stream is closed, for the message after it.
    std::string name = stream.path();
    Result<void> closed = stream.close();
    if (closed)
        return 0;
    printfailure(reports.activity, format("Could not write report file %s", name.c_str()),
                 closed.failure());
    return 1;
}

// Writes the head of the file but no area header. Whoever calls it has to write one before the
// first entry, as processknown and splitknown do.
void openknownstream(Reports &reports) {
    FileWriter &stream = reports.knownstream;
    create(reports, stream, KNOWNREPORT);
    put(stream, "Today Garvelin processed the following files which areas are defined.\n");
    if (reports.settings.on(DELETETICK))
        put(stream, "\n");
    else
        put(stream, format("\nAll tick files are moved to the directory : %s\n",
                           reports.settings[TICKDEST].c_str()));
}

void openunknownstream(Reports &reports) {
    FileWriter &stream = reports.unknownstream;
    create(reports, stream, UNKNOWNREPORT);
    put(stream, "Today Garvelin processed the following files which areas are undefined.\n");
    put(stream, "It is a good idea to run Garvelin again after defining these areas.\n");
    put(stream, format("\nAll files are moved to the directory : %s\n",
                       reports.settings[UNKNOWNAREA].c_str()));
}

void opendupestream(Reports &reports) {
    FileWriter &stream = reports.dupestream;
    create(reports, stream, DUPESREPORT);
    put(stream, "Today Garvelin processed the following Dupe tick files.\n");
    put(stream, "A dupe means that you received more tick files concerning the same file.\n");
    put(stream, format("\nAll Tick File(s) are moved to the directory : %s\n",
                       reports.settings[DUPES].c_str()));
    // Dupe and bad entries each end with a separator, so this one sets off the first entry as
    // well. These reports have no area headers; each entry names its area.
    put(stream, SEPARATOR);
}

void openbadstream(Reports &reports) {
    FileWriter &stream = reports.badstream;
    create(reports, stream, BADREPORT);
    put(stream, "Today Garvelin processed the following Bad files.\n");
    put(stream, "A -1 means that the information couldn't be retrieved.\n");
    put(stream, format("\n>All File(s) are moved to the directory : %s\n",
                       reports.settings[BADTICKS].c_str()));
    put(stream, SEPARATOR);
}

void writeheaderknown(Reports &reports, const std::string &areaname, const Area &area) {
    FileWriter &stream = reports.knownstream;
    put(stream, format("\n> Area        : %s", areaname.c_str()));
    // With ANNOUNCEPERAREA the description is the subject of the announcement, so it is left out
    // of the text.
    if (!reports.settings.on(ANNOUNCEPERAREA))
        put(stream, format("\n> Description : %s", area.description.c_str()));
    put(stream, format("\n> Directory   : %s\n", area.destination.c_str()));
    put(stream, SEPARATOR);
}

void writeheaderunknown(Reports &reports, const std::string &areaname) {
    // Fills the 78 columns of the separator: 9 for the label, 16 for the area name, a space, and
    // 52 for the text set to the right. A name longer than 16 is not cut and makes the line
    // longer.
    put(reports.unknownstream,
        format("\n> Area : %-16s %52s\n", areaname.c_str(), "Description : Bugger knows."));
    put(reports.unknownstream, SEPARATOR);
}

namespace {

// When the report holds MAXMSG entries: finishes and announces it and begins a new one.
void splitknown(Reports &reports, const std::string &areaname, const Area &area) {
    if (!full(reports))
        return;
    // The total has to be printed before the stream is closed and set to 0 after that, so that the
    // next report counts its own files only.
    footer(reports.totalsizeknown, reports.knownstream);
    reports.totalsizeknown = 0;
    // `areadescription` still belongs to the last entry written, so at a change of area the
    // finished report gets the previous area's description, not that of `area`.
    announcefull(reports, reports.knownstream, KNOWNREPORT,
                 reports.settings.on(ANNOUNCEPERAREA) ? reports.areadescription : KNOWNSUBJECT);
    // Comes after the announcement, because opening the same name empties the file.
    openknownstream(reports);
    // The new report has no area header yet; it gets that of the coming entry.
    writeheaderknown(reports, areaname, area);
}

void splitunknown(Reports &reports, const std::string &areaname) {
    if (!full(reports))
        return;
    footer(reports.totalsizeunknown, reports.unknownstream);
    reports.totalsizeunknown = 0;
    announcefull(reports, reports.unknownstream, UNKNOWNREPORT, UNKNOWNSUBJECT);
    openunknownstream(reports);
    writeheaderunknown(reports, areaname);
}

// Dupe and bad reports keep no byte total, so no footer is written before closing.
void splitdupes(Reports &reports) {
    if (!full(reports))
        return;
    announcefull(reports, reports.dupestream, DUPESREPORT, DUPESSUBJECT);
    opendupestream(reports);
}

void splitbad(Reports &reports) {
    if (!full(reports))
        return;
    announcefull(reports, reports.badstream, BADREPORT, BADSUBJECT);
    openbadstream(reports);
}

// A known entry: the file entry, and the older files it replaced.
void knownentry(Reports &reports, const ReportEntry &entry, const Area &area) {
    fileentry(reports.knownstream, entry);
    // The empty string padded to 33 puts 33 spaces before each line.
    for (const std::string &older : entry.values.replaced)
        put(reports.knownstream, format("%33sReplaces %s\n", "", older.c_str()));
    // Set once the entry is in the report, after any split, so that splitknown and announcereport
    // find the area of the entries already written.
    reports.areadescription = area.description;
}

void badentry(Reports &reports, const std::string &errormessage, const ReportEntry &entry) {
    put(reports.badstream, format(">Error              : %s\n", errormessage.c_str()));
    tickentry(reports.badstream, entry);
}

} // namespace

// The order matters: split, so that the entry and its journal note belong to the same report; then
// show and record; then write the text; and count last, as the split reads the count of the
// entries before this one.
void writeknownmessy(Reports &reports, const ReportEntry &entry, const Area &area) {
    splitknown(reports, entry.tick.areaname, area);
    showandrecord(reports, entry, KNOWNREPORT);
    knownentry(reports, entry, area);
    ++reports.numbermsg;
}

void writeunknownmessy(Reports &reports, const ReportEntry &entry) {
    splitunknown(reports, entry.tick.areaname);
    showandrecord(reports, entry, UNKNOWNREPORT);
    fileentry(reports.unknownstream, entry);
    ++reports.numbermsg;
}

void writedupemessy(Reports &reports, const ReportEntry &entry) {
    splitdupes(reports);
    showandrecord(reports, entry, DUPESREPORT);
    tickentry(reports.dupestream, entry);
    ++reports.numbermsg;
}

void writebadmessy(Reports &reports, const std::string &errormessage, const ReportEntry &entry) {
    splitbad(reports);
    showandrecord(reports, entry, BADREPORT);
    badentry(reports, errormessage, entry);
    ++reports.numbermsg;
}

// Splits like the other writers but leaves out readtickvalues and journalvalues. It adds nothing
// to the byte totals and writes an area header only at a split, so both are up to the caller.
// `area` matters only for the known report and `errormessage` only for the bad one, which also
// takes any other report name.
void writerecordedentry(Reports &reports, const std::string &report,
                        const std::string &errormessage, const ReportEntry &entry,
                        const Area &area) {
    if (report == KNOWNREPORT) {
        splitknown(reports, entry.tick.areaname, area);
        knownentry(reports, entry, area);
    } else if (report == UNKNOWNREPORT) {
        splitunknown(reports, entry.tick.areaname);
        fileentry(reports.unknownstream, entry);
    } else if (report == DUPESREPORT) {
        splitdupes(reports);
        tickentry(reports.dupestream, entry);
    } else {
        splitbad(reports);
        badentry(reports, errormessage, entry);
    }
    journalentry(reports.journal, report);
    ++reports.numbermsg;
}

void footer(std::int64_t size, FileWriter &towrite) {
    put(towrite, SEPARATOR);
    // The cast fits the argument to %lld, as std::int64_t is not long long on every platform.
    put(towrite,
        format("\n> Total bytes of announced files : %lld\n", static_cast<long long>(size)));
}

void announcereport(Reports &reports, int closed, const char *report, const char *subject) {
    if (closed == 0) {
        // A null `subject` has to be caught here, since a std::string cannot be made from it.
        std::string text = subject                                ? subject
                           : reports.settings.on(ANNOUNCEPERAREA) ? reports.areadescription
                                                                  : KNOWNSUBJECT;
        makemessage(reports.announcer, report, text);
    }
    // Done whatever `closed` says, so a report that could not be written in full does not stay
    // behind either.
    dosremove(reports.disk, report);
}
