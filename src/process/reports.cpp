#include "process/reports.h"

#include "announce/announce.h"
#include "console/console.h"
#include "filelist/description.h"
#include "intake/ticklist.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

const std::string SEPARATOR = std::string(78, '-') + "\n";

// Writes to a report only when it could be created.
void put(FileWriter &stream, const std::string &text) {
    if (stream.isopen())
        stream.write(text);
}

void create(Run &run, FileWriter &stream, const char *name) {
    run.reports.NUMBERMSG = 0;
    if (!stream.open(name, WriteMode::truncate, true))
        printactivity(run, format("\nCannot create report file %s.", name));
}

// Closes a full report and announces it, unless it could not be created.
void announcefull(Run &run, FileWriter &stream, const char *name, const std::string &subject) {
    bool written = stream.isopen();
    stream.close();
    if (written)
        makemessage(run, name, subject);
}

bool full(const Run &run) {
    return run.reports.NUMBERMSG >= run.settings.MAXMSG;
}

void readandmark(Run &run, int x, const std::string &tickfilename) {
    readtickvalues(run, tickfilename, x);
    run.intake.tick[x].processed = 1;
}

void fileentry(Run &run, FileWriter &stream, int x) {
    if (stream.isopen())
        writedescription(run, stream, x);
}

// The lines of a dupe or bad entry after its first: tick, area, origin, file entry, separator.
void tickentry(Run &run, FileWriter &stream, int x) {
    const TICK &tick = run.intake.tick[x];
    put(stream, format("Tick file           : %s\n", tick.tickfilename.c_str()));
    put(stream, format("Area                : %s\n", tick.areaname.c_str()));
    put(stream, format("File origin         : %s\n", run.intake.TICKORIGIN.c_str()));
    fileentry(run, stream, x);
    put(stream, SEPARATOR);
}

} // namespace

int closereport(FileWriter &stream) {
    bool written = stream.isopen();
    stream.close();
    return written ? 0 : 1;
}

void openknownstream(Run &run) {
    FileWriter &stream = run.reports.knownstream;
    create(run, stream, KNOWNREPORT);
    put(stream, "Today Garvelin processed the following files which areas are defined.\n");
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
    if (!run.on(ANNOUNCEPERAREA))
        put(stream, format("\n> Description : %s", run.areas.FILEECHODESC.c_str()));
    put(stream, format("\n> Directory   : %s\n", run.areas.FILEDEST.c_str()));
    put(stream, SEPARATOR);
}

void writeheaderunknown(Run &run, int x) {
    FileWriter &stream = run.reports.unknownstream;
    put(stream, format("\n> Area : %-16s %52s\n", run.intake.tick[x].areaname.c_str(),
                       "Description : Bugger knows."));
    put(stream, SEPARATOR);
}

void writeknownmessy(Run &run, int x, const std::string &tickfilename) {
    Reports &reports = run.reports;
    if (full(run)) {
        footer(reports.TOTALSIZEKNOWN, reports.knownstream);
        reports.TOTALSIZEKNOWN = 0;
        announcefull(run, reports.knownstream, KNOWNREPORT,
                     run.on(ANNOUNCEPERAREA) ? run.areas.OLDFILEECHODESC : KNOWNSUBJECT);
        openknownstream(run);
        writeheaderknown(run, x);
    }
    readandmark(run, x, tickfilename);
    fileentry(run, reports.knownstream, x);
    if (!run.file.REPLACED.empty())
        put(reports.knownstream, format("%33sReplaces %s\n", "", run.file.REPLACED.c_str()));
    ++reports.NUMBERMSG;
}

void writeunknownmessy(Run &run, int x, const std::string &tickfilename) {
    Reports &reports = run.reports;
    if (full(run)) {
        footer(reports.TOTALSIZEUNKNOWN, reports.unknownstream);
        reports.TOTALSIZEUNKNOWN = 0;
        announcefull(run, reports.unknownstream, UNKNOWNREPORT, UNKNOWNSUBJECT);
        openunknownstream(run);
        writeheaderunknown(run, x);
    }
    readandmark(run, x, tickfilename);
    fileentry(run, reports.unknownstream, x);
    ++reports.NUMBERMSG;
}

void writedupemessy(Run &run, int x, const std::string &tickfilename) {
    Reports &reports = run.reports;
    if (full(run)) {
        announcefull(run, reports.dupestream, DUPESREPORT, DUPESSUBJECT);
        opendupestream(run);
    }
    readandmark(run, x, tickfilename);
    tickentry(run, reports.dupestream, x);
    ++reports.NUMBERMSG;
}

void writebadmessy(Run &run, const std::string &errormessage, int x,
                   const std::string &tickfilename) {
    Reports &reports = run.reports;
    if (full(run)) {
        announcefull(run, reports.badstream, BADREPORT, BADSUBJECT);
        openbadstream(run);
    }
    readandmark(run, x, tickfilename);
    put(reports.badstream, format(">Error              : %s\n", errormessage.c_str()));
    tickentry(run, reports.badstream, x);
    ++reports.NUMBERMSG;
}

void footer(std::int64_t SIZE, FileWriter &towrite) {
    put(towrite, SEPARATOR);
    put(towrite,
        format("\n> Total bytes of announced files : %lld\n", static_cast<long long>(SIZE)));
}
