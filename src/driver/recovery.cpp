#include "driver/recovery.h"

#include <vector>

#include "config/arealookup.h"
#include "console/console.h"
#include "filelist/allfiles.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/saturating.h"
#include "process/reports.h"
#include "process/transfer.h"
#include "run/run.h"

namespace {

// The tick list slot that a record is handled in: the stages have not filled the list yet.
constexpr int SLOT = 0;

// Puts the record into the tick list slot and the values its steps read, and makes it current.
void load(Run &run, const JournalRecord &r) {
    TICK &tick = run.intake.tick[SLOT];
    tick.tickfilename = r.tickfilename;
    tick.filename = r.filename;
    tick.areaname = r.areaname;
    tick.processed = 1;
    run.file.FILESIZE = r.FILESIZE;
    run.file.FILEDATE = r.FILEDATE;
    run.file.REPLACED = r.REPLACED;
    run.intake.TICKORIGIN = r.TICKORIGIN;
    run.intake.TICKDESCRIPTION = r.TICKDESCRIPTION;
    run.areas.FILEDEST = r.FILEDEST;
    run.areas.FILEECHODESC = r.FILEECHODESC;
    run.areas.ALLFILES = r.ALLFILES;
    run.journal.current = r.id;
}

// A record whose file move was under way: when the file is still where it was, nothing was done
// for the tick and it is handled anew (the record is dropped); otherwise the file has moved and
// the entry's values come from it and from the tick file, which is still in place.
void settlemove(Run &run, JournalRecord &r) {
    if (r.fileorigin.empty() || dosexists(run.disk, r.fileorigin)) {
        run.journal.current = r.id;
        journaldropped(run);
        return;
    }
    load(run, r);
    run.file.FILESIZE = doslength(r.filedestination);
    run.file.FILEDATE = "-1";
    if (std::optional<FileTime> time = dosfiletime(r.filedestination))
        storefiledate(run, static_cast<unsigned>(time->month), static_cast<unsigned>(time->day),
                      static_cast<unsigned>(time->year));
    readtickvalues(run, r.tickorigin, SLOT);
    journalvalues(run);
}

// A record whose file replaces an older one: the older file goes if it is still there, and its
// entry leaves the list in the pass that enters the new one.
void finishreplacing(Run &run, const JournalRecord &r) {
    if (r.REPLACED.empty())
        return;
    std::string older = r.FILEDEST + r.REPLACED;
    if (dospresent(run.disk, older))
        dosremove(run.disk, older);
    removefromallfileslist(run, SLOT, r.REPLACED);
}

void movetick(Run &run, const JournalRecord &r) {
    load(run, r);
    if (dosexists(run.disk, r.tickorigin)) {
        if (r.tickdestination.empty())
            dosremove(run.disk, r.tickorigin);
        else
            copyorrename(run, r.tickorigin, r.tickdestination, 1, SLOT);
    }
    journaltickmoved(run, false);
}

struct ReportKind {
    RecordKind kind;
    const char *report;
    const char *subject; // none: the known report's, which depends on ANNOUNCEPERAREA
};

const ReportKind REPORTS[] = {
    {RecordKind::dupe, DUPESREPORT, DUPESSUBJECT},
    {RecordKind::bad, BADREPORT, BADSUBJECT},
    {RecordKind::unknown, UNKNOWNREPORT, UNKNOWNSUBJECT},
    {RecordKind::known, KNOWNREPORT, nullptr},
};

void openreport(Run &run, RecordKind kind) {
    switch (kind) {
    case RecordKind::dupe:
        opendupestream(run);
        break;
    case RecordKind::bad:
        openbadstream(run);
        break;
    case RecordKind::unknown:
        openunknownstream(run);
        break;
    default:
        openknownstream(run);
        break;
    }
}

// The entries of the records of one kind, laid out as the passes lay them out: an area header
// at each change of area (with one announcement per area, a new report), the footer with the
// total. Announced like a pass's report.
void announcerecords(Run &run, const ReportKind &kind,
                     const std::vector<JournalRecord *> &records) {
    Reports &reports = run.reports;
    FileWriter &stream = kind.kind == RecordKind::dupe      ? reports.dupestream
                         : kind.kind == RecordKind::bad     ? reports.badstream
                         : kind.kind == RecordKind::unknown ? reports.unknownstream
                                                            : reports.knownstream;
    openreport(run, kind.kind);
    std::string LASTAREA;
    bool first = true;
    for (JournalRecord *r : records) {
        load(run, *r);
        bool newarea = first || !equalsignorecase(r->areaname, LASTAREA);
        if (kind.kind == RecordKind::known && newarea) {
            if (!first && run.on(ANNOUNCEPERAREA))
                reports.NUMBERMSG = run.settings.MAXMSG;
            else
                writeheaderknown(run, SLOT);
        } else if (kind.kind == RecordKind::unknown && newarea) {
            writeheaderunknown(run, SLOT);
        }
        writerecordedentry(run, kind.report, r->reason, SLOT);
        if (kind.kind == RecordKind::known)
            reports.TOTALSIZEKNOWN = addsaturating(reports.TOTALSIZEKNOWN, r->FILESIZE);
        if (kind.kind == RecordKind::unknown)
            reports.TOTALSIZEUNKNOWN = addsaturating(reports.TOTALSIZEUNKNOWN, r->FILESIZE);
        LASTAREA = r->areaname;
        run.areas.OLDFILEECHODESC = r->FILEECHODESC;
        first = false;
    }
    if (kind.kind == RecordKind::known)
        footer(reports.TOTALSIZEKNOWN, stream);
    if (kind.kind == RecordKind::unknown)
        footer(reports.TOTALSIZEUNKNOWN, stream);
    announcereport(run, closereport(run, stream), kind.report, kind.subject);
}

} // namespace

void finishrecords(Run &run) {
    std::vector<JournalRecord *> records = unfinishedrecords(run);
    if (records.empty())
        return;
    printactivity(run, format("\nFinishing the records of an interrupted run (%d).",
                              static_cast<int>(records.size())));
    for (JournalRecord *r : records)
        if (!r->hasvalues)
            settlemove(run, *r);
    for (JournalRecord *r : records) {
        if (r->finished())
            continue;
        if (r->needslist() && !r->listed) {
            load(run, *r);
            finishreplacing(run, *r);
            addtoallfileslist(run, SLOT);
        }
        if (!r->ticked)
            movetick(run, *r);
    }
    writeallfileslists(run);
    for (const ReportKind &kind : REPORTS) {
        std::vector<JournalRecord *> pending;
        for (JournalRecord *r : records)
            if (r->kind == kind.kind && r->announce && !r->announced)
                pending.push_back(r);
        if (!pending.empty())
            announcerecords(run, kind, pending);
    }
    run.journal.current = 0;
    run.reports.TOTALSIZEKNOWN = 0;
    run.reports.TOTALSIZEUNKNOWN = 0;
}
