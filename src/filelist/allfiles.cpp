#include "filelist/allfiles.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "config/scandir.h"
#include "console/console.h"
#include "console/safepoint.h"
#include "filelist/description.h"
#include "filelist/listbytes.h"
#include "filelist/listfeed.h"
#include "filelist/listpass.h"
#include "filelist/listspans.h"
#include "intake/ticklines.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

// The last step's lines go into the new list.
class FileSink : public LineSink {
  public:
    explicit FileSink(FileWriter &f) : file(f) {}
    void line(std::string_view L) override { file.write(L); }
    void end(bool e) override { exists = e; }
    bool exists = false; // there is a list to write (not only removals from no list)

  private:
    FileWriter &file;
};

class NullSink : public LineSink {
  public:
    void line(std::string_view) override {}
    void end(bool) override {}
};

std::vector<const ListChange *> queuedfor(const Run &run, const std::string &ALLFILES) {
    std::vector<const ListChange *> changes;
    for (const QueuedChange &q : run.filelist.pending)
        if (q.change.ALLFILES == ALLFILES)
            changes.push_back(&q.change);
    return changes;
}

constexpr std::size_t NAME_FIELD = 12;

// Adds the name field of a line to the filter, from the line's first bytes `head` (up to
// NAME_FIELD, without the line feed) and its length; `usual`: the line has no byte that reading
// it as text would drop or stop at but the carriage return before its line feed. False when the
// field holds such a byte.
bool addnamefield(NameFilter &names, std::string_view head, std::size_t length, bool usual) {
    if (head.size() == length && !head.empty() && head.back() == '\r')
        head.remove_suffix(1); // the line's own end
    for (std::size_t i = 0; !usual && i < head.size(); ++i)
        if (head[i] == '\r' || head[i] == '\0' || head[i] == CONTROL_Z)
            return false;
    if (std::string_view field = namefield(head); !field.empty())
        names.add(field);
    return true;
}

// One read of a list: the name fields of its lines go into the filter (a line that begins with
// a blank has none, also as text), and what its lines are like into the spans for its pass.
class ListRead {
  public:
    ListRead(NameFilter &n, std::uint64_t size) : names(n), spans(spanbytesfor(size)) {}

    bool operator()(std::string_view raw, std::uint64_t at, bool usual) {
        spans.line(raw, at, usual);
        if (raw[0] == ' ')
            return true;
        std::size_t length = raw.size() - (raw.back() == '\n');
        tells = addnamefield(names, raw.substr(0, std::min(length, NAME_FIELD)), length, usual);
        return tells;
    }

    NameFilter &names;
    SpanRecorder spans;
    bool tells = true; // false: a name field holds a byte that reading as text drops or stops at
};

// Reads the list ALLFILES for the filter and for its spans, each with the checksum of its bytes
// as read. False when the filter cannot tell: the list cannot be read so, or a name field holds
// a byte that reading the list as text would drop or stop at.
bool readlist(NameFilter &names, std::vector<ListSpans> &spans, const std::string &ALLFILES) {
    std::erase_if(spans, [&](const ListSpans &s) { return s.list == ALLFILES; });
    TextBlockReader list;
    if (!list.open(ALLFILES))
        return !dosexists(ALLFILES);
    std::optional<FileStamp> opened = list.stamp();
    ListRead read(names, opened ? static_cast<std::uint64_t>(opened->size) : 0);
    std::uint64_t size = 0; // the bytes read
    auto visited = [&](std::string_view bytes, std::uint64_t at) {
        read.spans.bytes(bytes, at);
        size = at + bytes.size();
    };
    if (!eachlistline(list, read, visited) || !read.tells)
        return false;
    spans.push_back({ALLFILES, size, read.spans.take()});
    return true;
}

// The name fields that the stage will look up: those of its ticks' files and of the files
// they replace.
std::vector<std::string> wantednames(const Run &run) {
    std::vector<std::string> wanted;
    for (int i = 0; i < run.intake.NUMBEROFTICKS; ++i) {
        const TICK &tick = run.intake.tick[i];
        wanted.emplace_back(namefield(tick.filename));
        if (tick.checks.Replaces)
            wanted.emplace_back(namefield(replacedname(*tick.checks.Replaces)));
    }
    return wanted;
}

// Makes the name filter stand for the list ALLFILES as its pass will find it: the name fields
// of its lines and of the entries queued for it, of the names the stage will look up.
void filterlist(Run &run, const std::string &ALLFILES) {
    NameFilter &names = run.filelist.names;
    if (names.list() == ALLFILES && !names.list().empty())
        return;
    names.reset(ALLFILES, wantednames(run));
    if (!readlist(names, run.filelist.spans, ALLFILES))
        names.cannottell(ALLFILES);
    for (const ListChange *c : queuedfor(run, ALLFILES))
        if (c->kind == ListChange::Kind::add)
            names.add(namefield(c->filename));
}

void forgetspans(Run &run, const std::string &ALLFILES) {
    std::erase_if(run.filelist.spans,
                  [&](const ListSpans &spans) { return spans.list == ALLFILES; });
}

// The spans that a read found in the list ALLFILES, open as `list`, while it has the size the
// read found; a pass takes each only once it has found the span's bytes the same.
const std::vector<ListSpan> *spansof(Run &run, const std::string &ALLFILES,
                                     const TextBlockReader &list) {
    auto found = std::find_if(run.filelist.spans.begin(), run.filelist.spans.end(),
                              [&](const ListSpans &spans) { return spans.list == ALLFILES; });
    if (found == run.filelist.spans.end())
        return nullptr;
    std::optional<FileStamp> now = list.stamp();
    if (now && static_cast<std::uint64_t>(now->size) == found->size)
        return &found->spans;
    forgetspans(run, ALLFILES);
    return nullptr;
}

// Feeds the list ALLFILES through `pass` with its spans; spans that its bytes no longer match
// are forgotten.
void feedlistwithspans(Run &run, const std::string &ALLFILES, TextBlockReader &list, ListPass &pass,
                       FileWriter *out) {
    if (!feedlist(list, pass, out, spansof(run, ALLFILES, list)))
        forgetspans(run, ALLFILES);
}

// What `change` will find when the list's pass comes to it. Only a file that the list may hold
// costs a pass (without writing) over the list.
ChangeOutcome foresee(Run &run, const ListChange &change) {
    filterlist(run, change.ALLFILES);
    std::string_view field = namefield(change.filename);
    if (field.empty() || !run.filelist.names.mayhold(field))
        return {};
    std::vector<const ListChange *> changes = queuedfor(run, change.ALLFILES);
    changes.push_back(&change);
    NullSink nowhere;
    ListPass pass(changes, nowhere);
    TextBlockReader list;
    list.open(change.ALLFILES);
    feedlistwithspans(run, change.ALLFILES, list, pass, nullptr);
    return pass.outcome(changes.size() - 1);
}

void queue(Run &run, ListChange change, bool told) {
    NameFilter &names = run.filelist.names;
    if (change.kind == ListChange::Kind::add && names.list() == change.ALLFILES)
        names.add(namefield(change.filename));
    run.filelist.pending.push_back({std::move(change), journalcurrent(run), told});
}

// The list's directory, opened for its lock; none when it is not there.
std::optional<DirectoryIdentity> openlistdirectory(Run &run, const std::string &ALLFILES) {
    std::optional<std::string> host = run.disk.hostpath(dosdirectory(ALLFILES));
    return host ? run.directories.open(*host) : std::nullopt;
}

// What can be known about the list before it is written: a new list's missing directories are
// made (showing what cannot be), and a list that cannot be read or created is shown now. False
// then.
bool checklist(Run &run, const std::string &ALLFILES) {
    TextReader list;
    if (list.open(ALLFILES))
        return true;
    if (dosexists(run.disk, ALLFILES)) {
        printactivity(
            run, format("\nCould not update file %s, it is left as it was.", ALLFILES.c_str()));
        return false;
    }
    if (!openlistdirectory(run, ALLFILES)) {
        scandir(run, ALLFILES); // shows what it cannot make, as for every new list
        if (!openlistdirectory(run, ALLFILES)) {
            printactivity(run, format("\nCould not create file %s.", ALLFILES.c_str()));
            return false;
        }
    }
    return true;
}

// Keeps runs of other working directories out of the list's directory while this run reads and
// rewrites the list, for as long as `turn` lasts. A stop signal while waiting ends the run
// before the list is touched.
void locklistdirectory(Run &run, const std::string &ALLFILES, DirectoryTurn &turn) {
    std::optional<DirectoryIdentity> directory = openlistdirectory(run, ALLFILES);
    if (directory && turn.wait(*directory) == LockResult::stopped)
        stopifasked(run);
}

void discard(Run &run, FileWriter &temp) {
    std::string temppath = temp.path();
    temp.close();
    dosremove(run.disk, temppath);
}

// Puts a complete temporary file in the list's place by one rename; on any failure the
// temporary file goes and the list stays as it was. The journal names the temporary file for
// the records whose entries it carries before the rename, so that the next run can tell
// whether an interrupted rename was made.
bool replacelist(Run &run, FileWriter &temp, const std::string &ALLFILES, bool listisnew,
                 const std::vector<long> &records) {
    std::string temppath = temp.path();
    if (!temp.close()) {
        dosremove(run.disk, temppath);
        return false;
    }
    journallisting(run, records, temppath);
    // A new list never replaces one that has appeared meanwhile.
    bool replaced = listisnew ? dosrenamenoreplace(run.disk, temppath, ALLFILES)
                              : dosrename(run.disk, temppath, ALLFILES) == RenameResult::ok;
    if (replaced) {
        journallisted(run, records);
    } else {
        journalwithdrawn(run, temppath);
        dosremove(run.disk, temppath);
    }
    return replaced;
}

std::vector<long> recordsfor(const Run &run, const std::string &ALLFILES) {
    std::vector<long> records;
    for (const QueuedChange &q : run.filelist.pending)
        if (q.change.ALLFILES == ALLFILES && q.record != 0 &&
            std::find(records.begin(), records.end(), q.record) == records.end())
            records.push_back(q.record);
    return records;
}

// One pass over the list ALLFILES with all its queued changes, and one rename. True when the
// list now holds them.
bool writelist(Run &run, const std::string &ALLFILES) {
    DirectoryTurn turn(run.directories);
    locklistdirectory(run, ALLFILES, turn);
    TextBlockReader list;
    bool existed = list.open(ALLFILES);
    FileWriter temp;
    if (!existed && dosexists(run.disk, ALLFILES))
        return false;
    if (!temp.opentemporary(run.disk, dosdirectory(ALLFILES), true))
        return false;
    FileSink sink(temp);
    ListPass pass(queuedfor(run, ALLFILES), sink);
    feedlistwithspans(run, ALLFILES, list, pass, &temp);
    if (list.failed() || !sink.exists) {
        discard(run, temp);
        return !list.failed(); // only removals from no list: nothing to write
    }
    return replacelist(run, temp, ALLFILES, !existed, recordsfor(run, ALLFILES));
}

} // namespace

void writeheadertofile(Run &run, std::string &destination, int z) {
    std::string directory = format("Directory %s \xB3\n", run.areas.FILEDEST.c_str());
    std::string bottom = std::string(1, '\xC0') + std::string(76, '\xC4') + '\xD9' + '\n';
    destination.append(format("\xB3 Area %-15s %56s\xB3 Desc : %-67s \xB3\n%s",
                              run.intake.tick[z].areaname.c_str(), directory.c_str(),
                              run.areas.FILEECHODESC.c_str(), bottom.c_str()));
}

void addtoallfileslist(Run &run, int x) {
    const std::string &ALLFILES = run.areas.ALLFILES;
    run.filelist.EXISTOLDTOTAL = 0;
    printactivity(run, format("\nAdding description to file %-45s", ALLFILES.c_str()));

    ListChange change;
    change.kind = ListChange::Kind::add;
    change.areaname = run.intake.tick[x].areaname;
    change.filename = run.intake.tick[x].filename;
    change.ALLFILES = ALLFILES;
    writeheadertofile(run, change.header, x);
    writedescription(run, change.entry, x);
    change.FILESIZE = run.file.FILESIZE;

    bool writable = checklist(run, ALLFILES);
    if (writable) {
        ChangeOutcome outcome = foresee(run, change);
        if (outcome.replaced) {
            printactivity(run, "\nOops, filedescription exists! Updating old description.");
            run.filelist.EXISTOLDTOTAL = outcome.EXISTOLDTOTAL;
        }
    }
    queue(run, std::move(change), !writable);
}

void removefromallfileslist(Run &run, int x, const std::string &filename) {
    ListChange change;
    change.kind = ListChange::Kind::remove;
    change.areaname = run.intake.tick[x].areaname;
    change.filename = filename;
    change.ALLFILES = run.areas.ALLFILES;
    // A removal that finds nothing leaves the list as it is, so it takes no step in the pass.
    if (foresee(run, change).removed)
        queue(run, std::move(change), false);
}

void writeallfileslists(Run &run) {
    std::vector<std::string> lists;
    for (const QueuedChange &q : run.filelist.pending)
        if (std::find(lists.begin(), lists.end(), q.change.ALLFILES) == lists.end())
            lists.push_back(q.change.ALLFILES);
    for (const std::string &ALLFILES : lists) {
        std::vector<QueuedChange> &pending = run.filelist.pending;
        if (writelist(run, ALLFILES)) {
            std::erase_if(pending,
                          [&](const QueuedChange &q) { return q.change.ALLFILES == ALLFILES; });
        } else {
            bool told = std::all_of(pending.begin(), pending.end(), [&](const QueuedChange &q) {
                return q.change.ALLFILES != ALLFILES || q.told;
            });
            if (!told)
                printactivity(run, dosexists(run.disk, ALLFILES)
                                       ? format("\nCould not update file %s, it is left as it was.",
                                                ALLFILES.c_str())
                                       : format("\nCould not create file %s.", ALLFILES.c_str()));
        }
        if (run.filelist.names.list() == ALLFILES)
            run.filelist.names.forget();
        std::erase_if(run.filelist.spans,
                      [&](const ListSpans &spans) { return spans.list == ALLFILES; });
    }
}
