#include "journal/journal.h"

#include "journal/records.h"
#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/format.h"

namespace {

void showfailed(Journal &journal, const Failure &failure) {
    if (journal.failed)
        return;
    journal.failed = true;
    std::string what = format("Could not write journal %s", JOURNAL_FILE);
    printfailure(journal.activity, what, failure);
}

// The journal file is opened with the first line written: a run with nothing to do makes none.
bool openfile(Journal &journal) {
    FileWriter &file = journal.file;
    if (file.isopen() || journal.failed)
        return file.isopen();
    if (Result<void> opened = file.open(journal.disk, JOURNAL_FILE, WriteMode::append, false);
        !opened) {
        showfailed(journal, opened.failure());
        return false;
    }
    journal.opened = true;
    // A new journal's name is on the disk before the changes its records announce.
    journal.disk.syncchanges();
    return true;
}

// Lines written through at once: a kill right after loses nothing of them.
void writelines(Journal &journal, const std::string &lines, bool hold) {
    FileWriter &file = journal.file;
    if (openfile(journal) && file.ok()) {
        file.write(lines);
        if (hold)
            file.holdchanges(journal.disk);
        else
            file.flush();
    }
    if (file.isopen() && !file.ok())
        showfailed(journal, file.failure().value_or(Failure{"Not open"}));
}

// The marks whose changes are on the disk, taken from those waiting, in the order they were made.
std::string syncedmarks(Journal &journal) {
    std::string lines;
    auto &marks = journal.marks;
    auto waiting = marks.begin();
    for (; waiting != marks.end() && waiting->first <= journal.disk.changessynced(); ++waiting)
        lines += waiting->second;
    marks.erase(marks.begin(), waiting);
    return lines;
}

// An intent: a line that tells of changes about to be made. It is on the disk before the next
// change the run makes (one sync for the lines written since the last change), together with the
// marks that may be written by then.
void intent(Journal &journal, const std::string &line) {
    writelines(journal, syncedmarks(journal) + line, true);
}

// A mark: a line that tells of changes made. Were it on the disk before them, a power cut could
// keep the mark and lose the changes, and the next run would trust it; so it waits until the
// changes made so far are synced (at once without syncing). A kill loses a waiting mark, and the
// next run then looks at the disk instead.
void mark(Journal &journal, const std::string &line) {
    journal.marks.emplace_back(journal.disk.changesmade(), line);
    if (std::string lines = syncedmarks(journal); !lines.empty())
        writelines(journal, lines, false);
}

// Puts every change so far on the disk and writes the marks that waited for them.
void settlemarks(Journal &journal) {
    journal.disk.syncchanges();
    if (std::string lines = syncedmarks(journal); !lines.empty())
        writelines(journal, lines, false);
}

// A record of this run keeps little in memory once its steps are done, so that a burst of ticks
// in one run costs little memory each: a finished record is forgotten, one that waits only for
// its list entry keeps its number. The journal file holds their lines.
void lighten(Journal &journal, long id) {
    auto found = journal.records.find(id);
    if (id < journal.firstnew || journal.failed || found == journal.records.end())
        return;
    const JournalRecord &r = found->second;
    if (!r.hasvalues || !r.ticked || (r.announce && !r.announced))
        return;
    if (r.needslist() && !r.listed)
        // An announcement puts the files it tells of on the disk before it is named.
        journal.unlisted.keep(id, r.announce);
    journal.records.erase(found);
}

// Puts on the disk the directory changes that the hidden files about to be named and the files
// of the records whose entries they carry rely on; all changes when a record whose files may
// not be on the disk keeps no paths.
void syncfilesof(Journal &journal, const std::vector<Publishing> &hidden) {
    std::vector<std::string> paths;
    for (const Publishing &file : hidden) {
        paths.push_back(file.temporary);
        for (long id : file.ids) {
            auto found = journal.records.find(id);
            if (found == journal.records.end()) {
                if (journal.unlisted.find(id).value_or(false))
                    continue;
                journal.disk.syncchanges();
                return;
            }
            for (const std::string *path :
                 {&found->second.fileorigin, &found->second.filedestination})
                if (!path->empty())
                    paths.push_back(*path);
        }
    }
    journal.disk.syncchangesfor(paths);
}

JournalRecord *currentrecord(Journal &journal) {
    auto found = journal.records.find(journal.current);
    return journal.active && found != journal.records.end() ? &found->second : nullptr;
}

// Keeps the bytes of a journal that could not be read whole under the first free name
// Garvelin.jnl.1, .2, ...
void setaside(Journal &journal, const std::string &text) {
    Failure failure{"No free name"};
    for (int n = 1; n < 1000; ++n) {
        std::string name = format("%s.%d", JOURNAL_FILE, n);
        FileWriter copy;
        if (Result<void> opened = copy.open(journal.disk, name, WriteMode::exclusive, false);
            !opened) {
            if (dosexists(journal.disk, name))
                continue;
            failure = opened.failure();
            break;
        }
        copy.write(text);
        Result<void> written = copy.close();
        if (written) {
            printactivity(journal.activity,
                          format("\nJournal %s set aside as %s.", JOURNAL_FILE, name.c_str()));
            return;
        }
        dosremove(journal.disk, name);
        failure = written.failure();
        break;
    }
    std::string what = format("Could not set journal %s aside", JOURNAL_FILE);
    printfailure(journal.activity, what, failure);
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
void forgetgoneownticks(Journal &journal) {
    std::erase_if(journal.ownticks, [&journal](const auto &entry) {
        return !stillthere(journal.disk, entry.first, entry.second);
    });
}

// Replaces the journal by one that holds the unfinished records alone.
Result<void> rewrite(Journal &journal) {
    std::string lines;
    for (JournalRecord *record : unfinishedrecords(journal))
        lines += recordlines(*record);
    for (const auto &[listing, conversion] : journal.conversions)
        lines += conversionlines(listing, conversion);
    for (const auto &[path, own] : journal.ownticks)
        lines += owntickline(path, own);
    Result<void> written = replacewhole(journal.disk, JOURNAL_FILE, lines, true);
    if (written)
        journal.disk.syncchanges();
    return written;
}

} // namespace

void journalsettle(Journal &journal) {
    if (journal.active)
        settlemarks(journal);
}

std::vector<JournalRecord *> unfinishedrecords(Journal &journal) {
    std::vector<JournalRecord *> records;
    for (auto &[id, record] : journal.records)
        if (!record.finished())
            records.push_back(&record);
    return records;
}

void openjournal(Journal &journal) {
    journal.active = true;
    if (std::optional<std::string> text = readownfile(journal.disk, JOURNAL_FILE)) {
        journal.resumed = true;
        JournalText read = readjournal(
            *text, [&journal](const std::string &path) { return dosexists(journal.disk, path); });
        for (int line : read.badlines)
            printactivity(
                journal.activity,
                format("\nJournal %s line %d cannot be read, it is left out.", JOURNAL_FILE, line));
        if (!read.badlines.empty())
            setaside(journal, *text);
        journal.records = std::move(read.records);
        journal.conversions = std::move(read.conversions);
        journal.ownticks = std::move(read.ownticks);
        forgetgoneownticks(journal);
        journal.nextid = journal.firstnew = read.nextid;
        // What the lines about replacements told is settled now, before the hidden files of
        // the earlier run go.
        if (Result<void> rewritten = rewrite(journal); !rewritten) {
            showfailed(journal, rewritten.failure());
            return;
        }
    }
}

void closejournal(Journal &journal) {
    if (!journal.active)
        return;
    // Every change of the run is on the disk before the journal that tells of it goes.
    settlemarks(journal);
    journal.disk.holdchanges(-1);
    journal.file.close();
    journal.active = false;
    forgetgoneownticks(journal);
    if (journal.unlisted.empty() && unfinishedrecords(journal).empty() &&
        journal.conversions.empty() && journal.ownticks.empty()) {
        if (journal.opened || journal.resumed)
            journal.left = !dosremove(journal.disk, JOURNAL_FILE);
        return;
    }
    journal.left = true;
    // The records kept by number alone come back whole from the journal file.
    if (!journal.unlisted.empty()) {
        std::string text = readownfile(journal.disk, JOURNAL_FILE).value_or("");
        journal.records = readjournal(text, [&journal](const std::string &path) {
                              return dosexists(journal.disk, path);
                          }).records;
        journal.unlisted.clear();
    }
    if (Result<void> rewritten = rewrite(journal); !rewritten)
        showfailed(journal, rewritten.failure());
}

std::vector<long> journalticks(Journal &journal, std::vector<JournalRecord> records) {
    std::vector<long> ids(records.size(), 0);
    if (!journal.active || records.empty())
        return ids;
    std::string lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        JournalRecord &record = records[i];
        record.id = ids[i] = journal.nextid++;
        lines += tickline(record);
        journal.records[record.id] = std::move(record);
    }
    intent(journal, lines);
    return ids;
}

void journalbegin(Journal &journal, long id) {
    if (journal.active)
        journal.current = id;
}

void journalvalues(Journal &journal, const EntryValues &values) {
    JournalRecord *r = currentrecord(journal);
    if (!r || r->hasvalues)
        return;
    r->hasvalues = true;
    r->values = values;
    mark(journal, valuesline(*r));
}

void journalentry(Journal &journal, const std::string &report) {
    JournalRecord *r = currentrecord(journal);
    if (r && r->announce && !r->announced)
        journal.inreport[report].push_back(r->id);
}

void journaltickmoved(Journal &journal, bool moved) {
    JournalRecord *r = currentrecord(journal);
    journal.current = 0;
    if (!r)
        return;
    // A tick file that is still there (its move failed) is moved by the next run.
    bool gone = moved || !dosexists(journal.disk, r->tickorigin) ||
                (!r->tickdestination.empty() &&
                 dossamefile(journal.disk, r->tickorigin, r->tickdestination));
    if (!gone)
        return;
    r->ticked = true;
    mark(journal, markline('T', r->id));
    lighten(journal, r->id);
}

void journalreplacing(Journal &journal, const std::string &older) {
    JournalRecord *r = currentrecord(journal);
    if (!r || r->hasvalues)
        return;
    r->values.replaced.push_back(older);
    intent(journal, replacingline(r->id, older));
}

void journallisting(Journal &journal, const std::vector<Publishing> &listings) {
    if (!journal.active || listings.empty())
        return;
    // The files a list names, and the hidden list itself, are in place on the disk before the
    // line that names it: a next run takes the list for replaced when that name is gone.
    syncfilesof(journal, listings);
    // The lines of all the lists go on the disk with one sync, before the first rename.
    for (const Publishing &listing : listings) {
        std::string lines;
        for (long id : listing.ids)
            if (journal.records.count(id) || journal.unlisted.find(id))
                lines += listingline(id, listing.temporary);
        if (!lines.empty())
            intent(journal, lines);
    }
}

void journallisted(Journal &journal, const std::vector<long> &ids) {
    if (!journal.active)
        return;
    // The marks wait for the list's new name to be on the disk.
    for (long id : ids) {
        if (auto found = journal.records.find(id); found != journal.records.end())
            found->second.listed = true;
        else if (!journal.unlisted.erase(id))
            continue;
        mark(journal, markline('S', id));
        lighten(journal, id);
    }
}

long journalcurrent(const Journal &journal) {
    return journal.active ? journal.current : 0;
}

void journaldropped(Journal &journal) {
    JournalRecord *r = currentrecord(journal);
    journal.current = 0;
    if (!r)
        return;
    mark(journal, markline('X', r->id));
    r->hasvalues = r->listed = r->ticked = true;
    r->announce = false;
    lighten(journal, r->id);
}

void journalwithdrawn(Journal &journal, const std::string &temporary) {
    if (journal.active)
        intent(journal, withdrawnline(temporary));
}

void journalconverting(Journal &journal, const std::string &listing) {
    if (!journal.active)
        return;
    journal.listing = listing;
    journal.entry = -1;
    std::optional<FileStamp> stamp = dosfilestamp(journal.disk, listing);
    auto found = journal.conversions.find(listing);
    if (found == journal.conversions.end())
        return;
    if (!stamp || stamp->size != found->second.size || stamp->modified != found->second.modified)
        journal.conversions.erase(found);
}

bool journalconvertingentry(Journal &journal, int entry) {
    if (!journal.active)
        return false;
    journal.entry = entry;
    auto found = journal.conversions.find(journal.listing);
    return found != journal.conversions.end() && found->second.converted.count(entry);
}

void journalnaming(Journal &journal, const std::string &name) {
    if (!journal.active || journal.entry < 0)
        return;
    ListingConversion &conversion = journal.conversions[journal.listing];
    if (conversion.converted.empty()) {
        std::optional<FileStamp> stamp = dosfilestamp(journal.disk, journal.listing);
        conversion.size = stamp ? stamp->size : -1;
        conversion.modified = stamp ? stamp->modified : -1;
    }
    intent(journal, convertingline(journal.listing, conversion, journal.entry, name));
}

void journalnamed(Journal &journal) {
    if (!journal.active || journal.entry < 0)
        return;
    ListingConversion &conversion = journal.conversions[journal.listing];
    conversion.converted.insert(journal.entry);
    mark(journal, convertingline(journal.listing, conversion, journal.entry, ""));
}

void journalconverted(Journal &journal) {
    if (!journal.active || !journal.conversions.erase(journal.listing))
        return;
    mark(journal, convertedline(journal.listing));
}

void journalowntick(Journal &journal, const std::string &path, const FileStamp &stamp) {
    if (!journal.active)
        return;
    OwnTick own{stamp.device, stamp.inode, stamp.size, stamp.modified};
    journal.ownticks[path] = own;
    intent(journal, owntickline(path, own));
}

void journalannouncing(Journal &journal, const std::string &report) {
    journal.announcing.clear();
    auto found = journal.inreport.find(report);
    if (found == journal.inreport.end())
        return;
    journal.announcing = std::move(found->second);
    journal.inreport.erase(found);
}

void journalpublishing(Journal &journal, const std::vector<Publishing> &publishing) {
    // A next run takes an announcement for published when its hidden file is gone, so that file
    // is on the disk before the line that names it, with the files the announcement tells of.
    std::string lines;
    for (const Publishing &announcement : publishing)
        if (!announcement.ids.empty())
            lines += publishingline(announcement.temporary, announcement.ids);
    syncfilesof(journal, publishing);
    if (journal.active && !lines.empty())
        intent(journal, lines);
}

void journalpublished(Journal &journal, const std::vector<long> &ids) {
    for (long id : ids)
        if (auto found = journal.records.find(id); found != journal.records.end()) {
            found->second.announced = true;
            lighten(journal, id);
        }
}
