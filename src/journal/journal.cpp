/*
 * Notes in memory and in an appended file how far the ticks and listings of a run got, so that a
 * later run can go on from there. openjournal loads what an earlier run left and rewrites the file
 * before appending starts; closejournal rewrites it again, or removes it when nothing is left to
 * keep. In between, journaltick makes its record the current one, on which the calls for that tick
 * act until journaltickmoved or journaldropped resets it. A listing goes through
 * journalconverting, journalconvertingentry, journalnaming, journalnamed and journalconverted in
 * that order.
 */
#include "journal/journal.h"

#include "console/console.h"
#include "journal/records.h"
#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

void showfailed(Run &run) {
    // append comes here for every line it cannot write, so the flag keeps the message to one.
    if (run.journal.failed)
        return;
    run.journal.failed = true;
    printactivity(run, format("\nCould not write journal %s.", JOURNAL_FILE));
}

// One line, written through at once: a kill right after loses nothing of it.
void append(Run &run, const std::string &line) {
    FileWriter &file = run.journal.file;
    if (file.isopen() && file.ok()) {
        file.write(line);
        file.flush();
    }
    // Checked after the write as well, so that a failure of this very line is noticed. The run
    // goes on without the line, and the records in memory are still kept up to date.
    if (!file.isopen() || !file.ok())
        showfailed(run);
}

JournalRecord *currentrecord(Run &run) {
    // A current of 0 means that no tick is being handled; this relies on no record having the id
    // 0.
    auto found = run.journal.records.find(run.journal.current);
    return run.journal.active && found != run.journal.records.end() ? &found->second : nullptr;
}

// The whole journal file, or none when there is none.
std::optional<std::string> readwhole(const std::string &path) {
    BinaryReader reader;
    if (!reader.open(path))
        return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    while (std::size_t got = reader.read(buffer, sizeof buffer))
        text.append(buffer, got);
    return text;
}

// Keeps the bytes of a journal that could not be read whole under the first free name
// Garvelin.jnl.1, .2, ...
void setaside(Run &run, const std::string &text) {
    for (int n = 1; n < 1000; ++n) {
        std::string name = format("%s.%d", JOURNAL_FILE, n);
        FileWriter copy;
        // Exclusive creation never overwrites a journal set aside earlier: with .1 and .2 taken,
        // the copy becomes .3. Only a name that exists leads to the next number; any other failure
        // ends the search.
        if (!copy.open(name, WriteMode::exclusive, false)) {
            if (dosexists(name))
                continue;
            break;
        }
        copy.write(text);
        if (copy.close()) {
            printactivity(run, format("\nJournal %s set aside as %s.", JOURNAL_FILE, name.c_str()));
            return;
        }
        // An incomplete copy must not stay behind looking like a whole one.
        dosremove(name);
        break;
    }
    printactivity(run, format("\nCould not set journal %s aside.", JOURNAL_FILE));
}

// True while the file at `path` is the tick file that was made there.
bool stillthere(Disk &disk, const std::string &path, const OwnTick &own) {
    // The path alone proves nothing, as another file may have taken the name, and an inode number
    // can be used again after a removal; size and time must therefore agree too.
    std::optional<FileStamp> now = dosfilestamp(disk, path);
    return now && now->device == own.device && now->inode == own.inode && now->size == own.size &&
           now->modified == own.modified;
}

// Own tick files that have left their directory (or were never named) need no more keeping.
void forgetgoneownticks(Run &run) {
    std::erase_if(run.journal.ownticks, [&run](const auto &entry) {
        return !stillthere(run.disk, entry.first, entry.second);
    });
}

// Replaces the journal by one that holds the unfinished records alone.
bool rewrite(Run &run) {
    // The lines go to a temporary file that is then renamed over the journal, so a kill on the way
    // leaves the old journal in place. journal.file must not be open meanwhile, or later lines
    // would go to the replaced file; both callers see to that.
    FileWriter temporary;
    if (!temporary.opentemporary(run.disk, "", false))
        return false;
    for (JournalRecord *record : unfinishedrecords(run))
        temporary.write(recordlines(*record));
    for (const auto &[listing, conversion] : run.journal.conversions)
        temporary.write(conversionlines(listing, conversion));
    for (const auto &[path, own] : run.journal.ownticks)
        temporary.write(owntickline(path, own));
    std::string name = temporary.path();
    if (temporary.close() && dosrename(run.disk, name, JOURNAL_FILE) == RenameResult::ok)
        return true;
    dosremove(run.disk, name);
    return false;
}

} // namespace

std::vector<JournalRecord *> unfinishedrecords(Run &run) {
    // The pointers lead into journal.records and are good only while those records stay in place.
    std::vector<JournalRecord *> records;
    for (auto &[id, record] : run.journal.records)
        if (!record.finished())
            records.push_back(&record);
    return records;
}

void openjournal(Run &run) {
    Journal &journal = run.journal;
    journal.active = true;
    if (std::optional<std::string> text = readwhole(JOURNAL_FILE)) {
        JournalText read =
            readjournal(*text, [](const std::string &path) { return dosexists(path); });
        for (int line : read.badlines)
            printactivity(run, format("\nJournal %s line %d cannot be read, it is left out.",
                                      JOURNAL_FILE, line));
        // This has to come before the rewrite, which keeps only what could be read and so loses
        // the bad lines for good.
        if (!read.badlines.empty())
            setaside(run, *text);
        journal.records = std::move(read.records);
        journal.conversions = std::move(read.conversions);
        journal.ownticks = std::move(read.ownticks);
        // Done before the paths are handed to OWNTICKS, so that only tick files that still stand
        // there unchanged get into it.
        forgetgoneownticks(run);
        for (const auto &[path, own] : journal.ownticks)
            run.intake.OWNTICKS.push_back(path);
        journal.nextid = read.nextid;
        // What the lines about replacements told is settled now, before the hidden files of
        // the earlier run go.
        if (!rewrite(run)) {
            // The file stays closed, so nothing is appended to the journal that could not be
            // replaced. The journal stays active all the same: later calls update the records in
            // memory while their lines are dropped.
            showfailed(run);
            return;
        }
    }
    if (!journal.file.open(run.disk, JOURNAL_FILE, WriteMode::append, false))
        showfailed(run);
}

void closejournal(Run &run) {
    Journal &journal = run.journal;
    if (!journal.active)
        return;
    // The file is closed before rewrite replaces it. With active cleared, a second call returns at
    // once and late journal calls no longer append anything.
    journal.file.close();
    journal.active = false;
    forgetgoneownticks(run);
    if (unfinishedrecords(run).empty() && journal.conversions.empty() && journal.ownticks.empty()) {
        dosremove(run.disk, JOURNAL_FILE);
        return;
    }
    if (!rewrite(run))
        showfailed(run);
}

void journaltick(Run &run, int x, RecordKind kind, const std::string &tickorigin,
                 const std::string &tickdestination, const std::string &fileorigin,
                 const std::string &filedestination, const std::string &reason) {
    Journal &journal = run.journal;
    if (!journal.active)
        return;
    const TICK &tick = run.intake.tick[x];
    JournalRecord r;
    r.id = journal.nextid++;
    r.kind = kind;
    // A pending tick is never announced, whatever the setting says.
    r.announce = kind != RecordKind::pending && run.on(ANNOUNCEFILES);
    r.tickfilename = tick.tickfilename;
    r.filename = tick.filename;
    r.areaname = tick.areaname;
    r.tickorigin = tickorigin;
    r.tickdestination = tickdestination;
    r.fileorigin = fileorigin;
    r.filedestination = filedestination;
    if (r.needslist()) {
        // Copied now, so that the record does not depend on what run.areas holds later.
        r.FILEDEST = run.areas.FILEDEST;
        r.FILEECHODESC = run.areas.FILEECHODESC;
        r.ALLFILES = run.areas.ALLFILES;
    }
    r.reason = reason;
    journal.records[r.id] = r;
    journal.current = r.id;
    append(run, tickline(r));
}

void journalvalues(Run &run) {
    JournalRecord *r = currentrecord(run);
    // Only the first call for a tick counts. Once the values are set, journalreplacing does
    // nothing either, so the replaced name has to be reported before this.
    if (!r || r->hasvalues)
        return;
    r->hasvalues = true;
    r->FILESIZE = run.file.FILESIZE;
    r->FILEDATE = run.file.FILEDATE;
    r->TICKORIGIN = run.intake.TICKORIGIN;
    r->TICKDESCRIPTION = run.intake.TICKDESCRIPTION;
    r->REPLACED = run.file.REPLACED;
    append(run, valuesline(*r));
}

void journalentry(Run &run, const std::string &report) {
    JournalRecord *r = currentrecord(run);
    // Kept in memory only: the ids are gathered under the name of their report until
    // journalannouncing takes them out.
    if (r && r->announce && !r->announced)
        run.journal.inreport[report].push_back(r->id);
}

void journaltickmoved(Run &run, bool moved) {
    JournalRecord *r = currentrecord(run);
    // Reset even when the tick file is still there, so that calls for the next tick cannot change
    // this record.
    run.journal.current = 0;
    if (!r)
        return;
    // A tick file that is still there (its move failed) is moved by the next run.
    bool gone =
        moved || !dosexists(run.disk, r->tickorigin) ||
        (!r->tickdestination.empty() && dossamefile(run.disk, r->tickorigin, r->tickdestination));
    if (!gone)
        return;
    r->ticked = true;
    append(run, markline('T', r->id));
}

void journalreplacing(Run &run, const std::string &older) {
    JournalRecord *r = currentrecord(run);
    if (!r || r->hasvalues)
        return;
    r->REPLACED = older;
    append(run, replacingline(r->id, older));
}

void journallisting(Run &run, const std::vector<long> &ids, const std::string &temporary) {
    if (!run.journal.active)
        return;
    // Only the file learns of the temporary list here; the listed mark in memory waits for
    // journallisted. Ids without a record are passed over.
    for (long id : ids)
        if (run.journal.records.count(id))
            append(run, listingline(id, temporary));
}

void journallisted(Run &run, const std::vector<long> &ids) {
    if (!run.journal.active)
        return;
    for (long id : ids)
        if (auto found = run.journal.records.find(id); found != run.journal.records.end()) {
            found->second.listed = true;
            append(run, markline('S', id));
        }
}

long journalcurrent(const Run &run) {
    return run.journal.active ? run.journal.current : 0;
}

void journaldropped(Run &run) {
    JournalRecord *r = currentrecord(run);
    run.journal.current = 0;
    if (!r)
        return;
    append(run, markline('X', r->id));
    // The record stays in memory with its steps marked as done and no announcement wanted, so that
    // it asks for no more work.
    r->hasvalues = r->listed = r->ticked = true;
    r->announce = false;
}

void journalwithdrawn(Run &run, const std::string &temporary) {
    if (run.journal.active)
        append(run, withdrawnline(temporary));
}

void journalconverting(Run &run, const std::string &listing) {
    Journal &journal = run.journal;
    if (!journal.active)
        return;
    journal.listing = listing;
    // With -1, journalnaming and journalnamed do nothing until journalconvertingentry has set an
    // entry.
    journal.entry = -1;
    std::optional<FileStamp> stamp = dosfilestamp(listing);
    auto found = journal.conversions.find(listing);
    if (found == journal.conversions.end())
        return;
    // Entry numbers mean something only for the same listing. If entries 0 and 1 were converted
    // from one of 300 bytes and the file now has 420, the conversion is forgotten and entry 0 is
    // made again.
    if (!stamp || stamp->size != found->second.size || stamp->modified != found->second.modified)
        journal.conversions.erase(found);
}

bool journalconvertingentry(Run &run, int entry) {
    Journal &journal = run.journal;
    if (!journal.active)
        return false;
    // The tick file of the entry before must be closed and named by now, as convertlisting does,
    // because journalnaming and journalnamed book it under this number.
    journal.entry = entry;
    auto found = journal.conversions.find(journal.listing);
    return found != journal.conversions.end() && found->second.converted.count(entry);
}

void journalnaming(Run &run, const std::string &name) {
    Journal &journal = run.journal;
    if (!journal.active || journal.entry < 0)
        return;
    ListingConversion &conversion = journal.conversions[journal.listing];
    // Size and time are taken while no entry is converted yet; later entries keep them. Without a
    // stamp both become -1, which matches no real size, so journalconverting forgets the
    // conversion next time.
    if (conversion.converted.empty()) {
        std::optional<FileStamp> stamp = dosfilestamp(journal.listing);
        conversion.size = stamp ? stamp->size : -1;
        conversion.modified = stamp ? stamp->modified : -1;
    }
    // Written before the file gets its name, so that a kill between the two steps leaves the name
    // on record.
    append(run, convertingline(journal.listing, conversion, journal.entry, name));
}

void journalnamed(Run &run) {
    Journal &journal = run.journal;
    if (!journal.active || journal.entry < 0)
        return;
    ListingConversion &conversion = journal.conversions[journal.listing];
    // To be called only once the naming has succeeded: an entry entered here is skipped when the
    // listing is converted again. The empty name in the line tells this step from journalnaming's.
    conversion.converted.insert(journal.entry);
    append(run, convertingline(journal.listing, conversion, journal.entry, ""));
}

void journalconverted(Run &run) {
    Journal &journal = run.journal;
    // Called after the listing was deleted. When no conversion was noted for it, erase returns 0
    // and no line is needed.
    if (!journal.active || !journal.conversions.erase(journal.listing))
        return;
    append(run, convertedline(journal.listing));
}

void journalowntick(Run &run, const std::string &path, const FileStamp &stamp) {
    Journal &journal = run.journal;
    if (!journal.active)
        return;
    OwnTick own{stamp.device, stamp.inode, stamp.size, stamp.modified};
    // A later stamp for the same path replaces the earlier one. closeidtic calls this before the
    // naming; if that fails, forgetgoneownticks drops the entry when the journal is closed.
    journal.ownticks[path] = own;
    append(run, owntickline(path, own));
}

void journalannouncing(Run &run, const std::string &report) {
    Journal &journal = run.journal;
    // Cleared first, so that a report without records does not inherit the ids of the one before.
    journal.announcing.clear();
    auto found = journal.inreport.find(report);
    if (found == journal.inreport.end())
        return;
    journal.announcing = std::move(found->second);
    // Removed once taken, so that the same ids are not handed out again for this report.
    journal.inreport.erase(found);
}

void journalpublishing(Run &run, const std::string &temporary, const std::vector<long> &ids) {
    if (run.journal.active && !ids.empty())
        append(run, publishingline(temporary, ids));
}

void journalpublished(Run &run, const std::vector<long> &ids) {
    for (long id : ids)
        if (auto found = run.journal.records.find(id); found != run.journal.records.end())
            found->second.announced = true;
}
