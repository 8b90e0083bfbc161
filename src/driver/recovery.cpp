#include "driver/recovery.h"

#include <vector>

#include "announce/announce.h"
#include "config/arealookup.h"
#include "filelist/allfiles.h"
#include "intake/ticklist.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/saturating.h"
#include "process/archivedescription.h"
#include "process/replaces.h"
#include "process/reports.h"
#include "process/transfer.h"

namespace {

// The tick of a record as the tick list held it.
Tick recordedtick(const JournalRecord &r) {
    Tick tick;
    tick.tickfilename = r.tickfilename;
    tick.filename = r.filename;
    tick.areaname = r.areaname;
    tick.processed = true;
    return tick;
}

// True for a record whose tick nothing was done for yet: no values, and its tick file and file
// (if any) are where they were. Records are written for all the ticks of a pass before the first
// of them is handled, so a run that was stopped leaves such records for the ticks it had not come
// to; they are dropped, and the ticks handled anew.
bool untouched(Run &run, const JournalRecord &r) {
    return !r.hasvalues && dosexists(run.disk, r.tickorigin) &&
           (r.fileorigin.empty() || dosexists(run.disk, r.fileorigin));
}

// The size and date of a record's entry as its pass finds them: of a dupe 0 and none, of a bad
// tick without its file -1 and "-1", else of the file where it went.
void filevalues(Run &run, const JournalRecord &r, EntryValues &values) {
    values.size = r.kind == RecordKind::dupe ? 0 : -1;
    values.date = r.kind == RecordKind::dupe ? "" : "-1";
    if (r.filedestination.empty())
        return;
    values.size = doslength(run.disk, r.filedestination);
    if (std::optional<FileTime> time = dosfiletime(run.disk, r.filedestination))
        values.date =
            storefiledate(static_cast<unsigned>(time->month), static_cast<unsigned>(time->day),
                          static_cast<unsigned>(time->year));
}

// A record whose steps were under way and whose values were not written: when its tick file and
// file are still where they were, nothing was done for the tick and it is handled anew (the
// record is dropped); otherwise the entry's values come from the file where it went and from the
// tick (its file, or the record once the tick file has moved too). A file still where it was
// while its tick file has moved is one whose move a power cut lost while the tick file's was
// kept: it is moved now; when that fails the record is left without values for the next run.
void settlemove(Run &run, JournalRecord &r) {
    run.journal.current = r.id;
    bool tickthere = dosexists(run.disk, r.tickorigin);
    bool filethere = !r.fileorigin.empty() && dosexists(run.disk, r.fileorigin);
    if (tickthere && (filethere || r.fileorigin.empty())) {
        journaldropped(run.journal);
        return;
    }
    if (filethere &&
        !copyorrename(run.disk, run.console, r.filename, r.fileorigin, r.filedestination, 0).done())
        return;
    EntryValues values = r.values;
    filevalues(run, r, values);
    Tick read;
    read.opened = true;
    read.origin = r.values.origin;
    read.description = r.values.description;
    if (tickthere)
        read = readtick(run.disk, r.tickorigin, run.on(LDESC));
    Tick tick = recordedtick(r);
    tick.opened = read.opened;
    tick.readfailed = read.readfailed;
    // Files that reach an area, listed or not, may take their description from the archive.
    bool filed = r.kind != RecordKind::dupe && r.kind != RecordKind::bad;
    tick.description =
        filed ? filedescription(run.settings, run.disk, read, r.filedestination) : read.description;
    values.origin = read.origin;
    values.description = tick.description;
    readtickvalues(run.console, tick, run.intake.status, r.tickorigin);
    journalvalues(run.journal, values);
}

// A record whose file replaces older ones: each older file goes if it is still there, and its
// entries leave the lists in the pass that enters the new one. The journal names only files
// that a replacement chose, long names too.
void finishreplacing(Run &run, const JournalRecord &r) {
    for (const std::string &name : r.values.replaced) {
        std::string older = r.area.destination + name;
        if (dospresent(run.disk, older, true))
            dosremove(run.disk, older);
        removereplacedentries(run.lists, run.areas, r.areaname, r.area, name);
    }
}

void movetick(Run &run, const JournalRecord &r) {
    run.journal.current = r.id;
    if (dosexists(run.disk, r.tickorigin)) {
        if (r.tickdestination.empty())
            dosremove(run.disk, r.tickorigin);
        else
            copyorrename(run.disk, run.console, r.tickfilename, r.tickorigin, r.tickdestination, 1);
    }
    journaltickmoved(run.journal, false);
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

void openreport(Reports &reports, RecordKind kind) {
    switch (kind) {
    case RecordKind::dupe:
        opendupestream(reports);
        break;
    case RecordKind::bad:
        openbadstream(reports);
        break;
    case RecordKind::unknown:
        openunknownstream(reports);
        break;
    default:
        openknownstream(reports);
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
    openreport(reports, kind.kind);
    std::string lastarea;
    bool first = true;
    for (JournalRecord *r : records) {
        run.journal.current = r->id;
        bool newarea = first || !equalsignorecase(r->areaname, lastarea);
        if (kind.kind == RecordKind::known && newarea) {
            if (!first && run.on(ANNOUNCEPERAREA))
                reports.numbermsg = run.settings.maxmsg;
            else
                writeheaderknown(reports, r->areaname, r->area);
        } else if (kind.kind == RecordKind::unknown && newarea) {
            writeheaderunknown(reports, r->areaname);
        }
        Tick tick = recordedtick(*r);
        writerecordedentry(reports, kind.report, r->reason,
                           {tick, r->tickorigin, run.intake.status, r->values}, r->area);
        if (kind.kind == RecordKind::known)
            reports.totalsizeknown = addsaturating(reports.totalsizeknown, r->values.size);
        if (kind.kind == RecordKind::unknown)
            reports.totalsizeunknown = addsaturating(reports.totalsizeunknown, r->values.size);
        lastarea = r->areaname;
        first = false;
    }
    if (kind.kind == RecordKind::known)
        footer(reports.totalsizeknown, stream);
    if (kind.kind == RecordKind::unknown)
        footer(reports.totalsizeunknown, stream);
    announcereport(reports, closereport(reports, stream), kind.report, kind.subject);
}

// The report files an interrupted run left in the working directory: none is announced from
// what it holds, as the journal tells of every entry in it. An entry whose announcement was
// published is finished; any other is announced below in a report written anew.
void removeleftreports(Run &run) {
    for (const ReportKind &kind : REPORTS)
        if (dosexists(run.disk, kind.report))
            dosremove(run.disk, kind.report);
}

} // namespace

void finishrecords(Run &run) {
    if (run.journal.resumed)
        removeleftreports(run);
    std::vector<JournalRecord *> records;
    for (JournalRecord *r : unfinishedrecords(run.journal)) {
        if (untouched(run, *r)) {
            run.journal.current = r->id;
            journaldropped(run.journal);
        } else {
            records.push_back(r);
        }
    }
    if (records.empty())
        return;
    printactivity(run.console, format("\nFinishing the records of an interrupted run (%d).",
                                      static_cast<int>(records.size())));
    for (JournalRecord *r : records)
        if (!r->hasvalues)
            settlemove(run, *r);
    // A record still without values waits for the next run.
    std::erase_if(records, [](const JournalRecord *r) { return !r->hasvalues; });
    for (JournalRecord *r : records) {
        if (r->finished())
            continue;
        if (r->needslist() && !r->listed) {
            run.journal.current = r->id;
            finishreplacing(run, *r);
            addtoallfileslist(run.lists, r->areaname, r->filename, r->area, r->values);
        }
        if (!r->ticked)
            movetick(run, *r);
    }
    writeallfileslists(run.lists);
    for (const ReportKind &kind : REPORTS) {
        std::vector<JournalRecord *> pending;
        for (JournalRecord *r : records)
            if (r->kind == kind.kind && r->announce && !r->announced)
                pending.push_back(r);
        if (!pending.empty())
            announcerecords(run, kind, pending);
    }
    publishmessages(run.announcer);
    run.journal.current = 0;
    run.reports.totalsizeknown = 0;
    run.reports.totalsizeunknown = 0;
}
