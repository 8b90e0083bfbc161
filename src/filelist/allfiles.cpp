#include "filelist/allfiles.h"

#include <algorithm>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "config/scandir.h"
#include "console/activity.h"
#include "console/safepoint.h"
#include "filelist/description.h"
#include "filelist/listbytes.h"
#include "filelist/listfeed.h"
#include "filelist/listpass.h"
#include "filelist/listspans.h"
#include "filelist/sectionnames.h"
#include "journal/journal.h"
#include "platform/asciicase.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"

namespace {

// The most lists written before they are put in place together: each holds a descriptor for
// its hidden replacement until then.
constexpr std::size_t LISTS_AT_ONCE = 64;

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

std::vector<const ListChange *> queuedfor(const FileLists &lists, const std::string &allfiles) {
    std::vector<const ListChange *> changes;
    for (const QueuedChange &q : lists.pending)
        if (q.change.allfiles == allfiles)
            changes.push_back(&q.change);
    return changes;
}

// The changes queued for the list allfiles, in their order, with the entries that wait on the
// disk brought back for a pass over the list, and let go of again when the pass is done.
class EntriesBack {
  public:
    EntriesBack(FileLists &lists, const std::string &allfiles) {
        std::vector<SpillFile::Place> places; // in the order set aside
        for (QueuedChange &q : lists.pending)
            if (q.change.allfiles == allfiles) {
                queued.push_back(&q.change);
                if (q.aside.size != 0) {
                    aside.push_back(&q);
                    places.push_back(q.aside);
                }
            }
        Result<std::vector<std::string>> entries = lists.entries.bringback(places);
        if (!entries) {
            failed = entries.failure();
            return;
        }
        for (std::size_t i = 0; i < aside.size(); ++i)
            aside[i]->change.entry = std::move((*entries)[i]);
    }
    EntriesBack(const EntriesBack &) = delete;
    EntriesBack &operator=(const EntriesBack &) = delete;
    ~EntriesBack() {
        for (QueuedChange *q : aside)
            std::string().swap(q->change.entry);
    }
    // Whether every entry came back; else why not.
    explicit operator bool() const { return !failed; }
    const Failure &failure() const { return *failed; }
    const std::vector<const ListChange *> &changes() const { return queued; }

  private:
    std::vector<const ListChange *> queued;
    std::vector<QueuedChange *> aside; // no change leaves the queue while they are back
    std::optional<Failure> failed;
};

constexpr std::size_t NAME_FIELD = 12;

// Adds the name field of a line to the filter, from the line's first bytes `head` (up to
// NAME_FIELD, without the line feed) and its length, for the list `list`; `usual`: the line has
// no byte that reading it as text would drop or stop at but the carriage return before its line
// feed. False when the field holds such a byte.
bool addnamefield(NameFilter &names, const std::string &list, std::string_view head,
                  std::size_t length, bool usual) {
    if (head.size() == length && !head.empty() && head.back() == '\r')
        head.remove_suffix(1); // the line's own end
    for (std::size_t i = 0; !usual && i < head.size(); ++i)
        if (head[i] == '\r' || head[i] == '\0' || head[i] == CONTROL_Z)
            return false;
    if (std::string_view field = namefield(head); !field.empty())
        names.addlisted(list, field);
    return true;
}

// One read of a list: the name fields of its lines go into the filter (a line that begins with
// a blank has none, also as text), and what its lines are like into the spans for its passes.
class ListRead {
  public:
    ListRead(NameFilter &n, const std::string &l, std::uint64_t size)
        : names(n), list(l), spans(spanbytesfor(size)) {}

    bool operator()(std::string_view raw, std::uint64_t at, bool usual) {
        spans.line(raw, at, usual);
        if (raw[0] == ' ')
            return true;
        std::size_t length = raw.size() - (raw.back() == '\n');
        tells =
            addnamefield(names, list, raw.substr(0, std::min(length, NAME_FIELD)), length, usual);
        return tells;
    }

    NameFilter &names;
    const std::string &list;
    SpanRecorder spans;
    bool tells = true; // false: a name field holds a byte that reading as text drops or stops at
};

// Reads the list allfiles for the filter and for its spans, each with the checksum of its bytes
// as read; the filter stands for the list after it. The filter cannot tell when the list cannot
// be read so, or a name field holds a byte that reading the list as text would drop or stop at.
void readlist(FileLists &lists, const std::string &allfiles) {
    NameFilter &names = lists.names;
    std::erase_if(lists.spans, [&](const ListSpans &s) { return s.list == allfiles; });
    TextBlockReader list;
    if (!list.open(lists.disk, allfiles)) {
        names.start(allfiles, std::nullopt);
        if (dosexists(lists.disk, allfiles))
            names.cannottell(allfiles);
        return;
    }
    const std::optional<FileStamp> &opened = list.openedstamp();
    names.start(allfiles, opened);
    ListRead read(names, allfiles, opened ? static_cast<std::uint64_t>(opened->size) : 0);
    std::uint64_t size = 0; // the bytes read
    auto visited = [&](std::string_view bytes, std::uint64_t at) {
        read.spans.bytes(bytes, at);
        size = at + bytes.size();
    };
    if (!eachlistline(list, read, visited) || !read.tells) {
        names.cannottell(allfiles);
        return;
    }
    names.seal(allfiles);
    lists.spans.push_back({allfiles, size, read.spans.take()});
}

// Makes the name filter stand for the list allfiles as its pass will find it: the name fields
// of its lines and of the entries queued for it. A list read in an earlier stage is read again
// only when its stamp has changed since, looked at once a stage.
void filterlist(FileLists &lists, const std::string &allfiles) {
    NameFilter &names = lists.names;
    if (std::find(lists.filtered.begin(), lists.filtered.end(), allfiles) != lists.filtered.end())
        return;
    lists.filtered.push_back(allfiles);
    if (names.stands(allfiles) && dosfilestamp(lists.disk, allfiles) == names.stamp(allfiles))
        return;
    readlist(lists, allfiles);
    for (const ListChange *c : queuedfor(lists, allfiles))
        if (c->kind == ListChange::Kind::add)
            names.addqueued(allfiles, namefield(c->filename));
}

void forgetspans(FileLists &lists, const std::string &allfiles) {
    std::erase_if(lists.spans, [&](const ListSpans &spans) { return spans.list == allfiles; });
}

// The spans that a read found in the list allfiles, open as `list`, while it has the size the
// read found; a pass takes each only once it has found the span's bytes the same.
const std::vector<ListSpan> *spansof(FileLists &lists, const std::string &allfiles,
                                     const TextBlockReader &list) {
    auto found = std::find_if(lists.spans.begin(), lists.spans.end(),
                              [&](const ListSpans &spans) { return spans.list == allfiles; });
    if (found == lists.spans.end())
        return nullptr;
    std::optional<FileStamp> now = list.stamp();
    if (now && static_cast<std::uint64_t>(now->size) == found->size)
        return &found->spans;
    forgetspans(lists, allfiles);
    return nullptr;
}

// Feeds the list allfiles through `pass` with its spans; spans that its bytes no longer match
// are forgotten.
void feedlistwithspans(FileLists &lists, const std::string &allfiles, TextBlockReader &list,
                       ListPass &pass, FileWriter *out) {
    if (!feedlist(list, pass, out, spansof(lists, allfiles, list)))
        forgetspans(lists, allfiles);
}

// What `change` will find when the list's pass comes to it. Only a file that the list may hold
// costs a pass (without writing) over the list.
ChangeOutcome foresee(FileLists &lists, const ListChange &change) {
    filterlist(lists, change.allfiles);
    std::string_view field = namefield(change.filename);
    if (field.empty() || !lists.names.mayhold(change.allfiles, field))
        return {};
    EntriesBack back(lists, change.allfiles);
    if (!back)
        return {}; // its list cannot be written either
    std::vector<const ListChange *> changes = back.changes();
    changes.push_back(&change);
    NullSink nowhere;
    ListPass pass(changes, nowhere);
    TextBlockReader list;
    list.open(lists.disk, change.allfiles);
    feedlistwithspans(lists, change.allfiles, list, pass, nullptr);
    return pass.outcome(changes.size() - 1);
}

// The one copy of `text` that the queued changes share.
std::shared_ptr<const std::string> sharedtext(FileLists &lists, std::string text) {
    auto found = lists.texts.find(text);
    if (found != lists.texts.end())
        return found->second;
    auto shared = std::make_shared<const std::string>(std::move(text));
    lists.texts.emplace(*shared, shared);
    return shared;
}

void queue(FileLists &lists, ListChange change, bool told) {
    if (change.kind == ListChange::Kind::add)
        lists.names.addqueued(change.allfiles, namefield(change.filename));
    lists.pending.push_back({std::move(change), journalcurrent(lists.journal), told, {}});
    QueuedChange &q = lists.pending.back();
    // The entry waits on the disk when it can.
    q.aside = lists.entries.setaside(q.change.entry);
    if (q.aside.size != 0)
        std::string().swap(q.change.entry);
}

// The list's directory, opened for its lock; none when it is not there.
std::optional<DirectoryIdentity> openlistdirectory(FileLists &lists, const std::string &allfiles) {
    std::optional<std::string> host = lists.disk.hostpath(dosdirectory(allfiles));
    return host ? lists.directories.open(lists.disk, *host) : std::nullopt;
}

// Shows that the list could not be updated or created; the detailed log takes the reason.
void printlistfailure(FileLists &lists, const std::string &allfiles, const Failure &failure) {
    std::string what =
        dosexists(lists.disk, allfiles)
            ? format("Could not update file %s, it is left as it was", allfiles.c_str())
            : format("Could not create file %s", allfiles.c_str());
    printfailure(lists.activity, what, failure);
}

// Whether the list can be read, or created: a new list's missing directories are made (showing
// what cannot be), and a list that cannot be read or created is shown. False then.
bool openable(FileLists &lists, const std::string &allfiles) {
    TextReader list;
    Result<void> opened = list.open(lists.disk, allfiles);
    if (opened)
        return true;
    if (dosexists(lists.disk, allfiles)) {
        printlistfailure(lists, allfiles, opened.failure());
        return false;
    }
    if (!openlistdirectory(lists, allfiles)) {
        scandir(lists.disk, lists.activity,
                allfiles); // shows what it cannot make, as for every new list
        if (!openlistdirectory(lists, allfiles)) {
            printlistfailure(lists, allfiles, opened.failure()); // its directory is missing
            return false;
        }
    }
    return true;
}

// What can be known about the list before it is written, found once a stage for each list.
bool checklist(FileLists &lists, const std::string &allfiles) {
    std::vector<std::string> &checked = lists.checked;
    if (std::find(checked.begin(), checked.end(), allfiles) != checked.end())
        return true;
    if (!openable(lists, allfiles))
        return false;
    checked.push_back(allfiles);
    return true;
}

// Keeps runs of other working directories out of the directories of the lists `batch` while
// this run reads and rewrites them, for as long as `turns` last. The directories are locked in
// one order, so that no two runs can each hold one that the other waits for. A stop signal
// while waiting ends the run before a list of the batch is touched.
void locklistdirectories(FileLists &lists, const std::vector<std::string> &batch,
                         std::list<DirectoryTurn> &turns) {
    std::set<DirectoryIdentity> directories;
    for (const std::string &allfiles : batch)
        if (std::optional<DirectoryIdentity> directory = openlistdirectory(lists, allfiles))
            directories.insert(*directory);
    for (const DirectoryIdentity &directory : directories)
        if (turns.emplace_back(lists.directories).wait(directory) == LockResult::stopped)
            stopifasked(lists.activity);
}

void discard(FileLists &lists, FileWriter &temp) {
    std::string temppath = temp.path();
    temp.close();
    dosremove(lists.disk, temppath);
}

std::vector<long> recordsfor(const FileLists &lists, const std::string &allfiles) {
    std::vector<long> records;
    for (const QueuedChange &q : lists.pending)
        if (q.change.allfiles == allfiles && q.record != 0 &&
            std::find(records.begin(), records.end(), q.record) == records.end())
            records.push_back(q.record);
    return records;
}

// A list's complete hidden replacement, waiting to be put in place.
struct Replacement {
    std::string allfiles;
    FileWriter temp; // closed
    bool listisnew = false;
    std::vector<long> records; // whose entries it carries
};

// One pass over the list allfiles with all its queued changes into a hidden replacement, which
// joins `replacements`; none when there is nothing to write. On any failure the list stays as
// it was and no hidden file is left.
Result<void> writereplacement(FileLists &lists, const std::string &allfiles,
                              std::vector<Replacement> &replacements) {
    TextBlockReader list;
    Result<void> opened = list.open(lists.disk, allfiles);
    bool existed = bool(opened);
    if (!existed && dosexists(lists.disk, allfiles))
        return opened;
    Replacement replacement{allfiles, FileWriter(), !existed, recordsfor(lists, allfiles)};
    EntriesBack back(lists, allfiles);
    if (!back)
        return back.failure();
    FileWriter &temp = replacement.temp;
    if (Result<void> made = temp.opentemporary(lists.disk, dosdirectory(allfiles), true); !made)
        return made;
    FileSink sink(temp);
    ListPass pass(back.changes(), sink);
    feedlistwithspans(lists, allfiles, list, pass, &temp);
    if (list.failed() || !sink.exists) {
        discard(lists, temp);
        if (list.failed())
            return list.failure();
        return succeeded(); // only removals from no list: nothing to write
    }
    std::string temppath = temp.path();
    if (Result<void> closed = temp.close(); !closed) {
        dosremove(lists.disk, temppath);
        return closed;
    }
    replacements.push_back(std::move(replacement));
    return succeeded();
}

// Puts each replacement in its list's place by one rename; one that cannot be renamed goes and
// its list stays as it was. Before the renames, the journal names every replacement for the
// records whose entries it carries, with one sync, so that the next run can tell whether an
// interrupted rename was made. The results, in order.
std::vector<Result<void>> putinplace(FileLists &lists, std::vector<Replacement> &replacements) {
    std::vector<Publishing> listings;
    for (const Replacement &replacement : replacements)
        listings.push_back({replacement.temp.path(), replacement.records});
    journallisting(lists.journal, listings);
    std::vector<Result<void>> results;
    for (Replacement &replacement : replacements) {
        const std::string &temppath = replacement.temp.path();
        // A new list never replaces one that has appeared meanwhile.
        Result<void> replaced = replacement.listisnew
                                    ? dosrenamenoreplace(lists.disk, temppath, replacement.allfiles)
                                    : dosrename(lists.disk, temppath, replacement.allfiles);
        if (replaced) {
            journallisted(lists.journal, replacement.records);
        } else {
            journalwithdrawn(lists.journal, temppath);
            dosremove(lists.disk, temppath);
        }
        results.push_back(replaced);
    }
    return results;
}

// Drops what the run kept of the list as it was read: it has been rewritten, or is to be read
// again.
void forgetlist(FileLists &lists, const std::string &allfiles) {
    lists.names.forget(allfiles);
    std::erase(lists.filtered, allfiles);
    std::erase(lists.checked, allfiles);
    std::erase_if(lists.spans, [&](const ListSpans &spans) { return spans.list == allfiles; });
}

// Writes the lists `batch`, each in one pass, and puts them in place together: succeeded for
// each list that now holds its queued changes.
std::vector<Result<void>> writelists(FileLists &lists, const std::vector<std::string> &batch) {
    std::list<DirectoryTurn> turns;
    locklistdirectories(lists, batch, turns);
    std::vector<Result<void>> results(batch.size());
    std::vector<Replacement> replacements;
    std::vector<std::size_t> replaced; // the list of each replacement
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::size_t before = replacements.size();
        results[i] = writereplacement(lists, batch[i], replacements);
        forgetlist(lists, batch[i]);
        if (replacements.size() > before)
            replaced.push_back(i);
    }
    std::vector<Result<void>> put = putinplace(lists, replacements);
    for (std::size_t k = 0; k < put.size(); ++k)
        results[replaced[k]] = put[k];
    return results;
}

// After the list's write: its changes leave the queue when it holds them; otherwise the
// failure is shown once and they stay queued.
void finishlist(FileLists &lists, const std::string &allfiles, const Result<void> &written) {
    std::deque<QueuedChange> &pending = lists.pending;
    if (written) {
        std::erase_if(pending,
                      [&](const QueuedChange &q) { return q.change.allfiles == allfiles; });
    } else {
        bool told = std::all_of(pending.begin(), pending.end(), [&](const QueuedChange &q) {
            return q.change.allfiles != allfiles || q.told;
        });
        if (!told)
            printlistfailure(lists, allfiles, written.failure());
    }
}

} // namespace

void writeheadertofile(std::string &destination, const std::string &areaname, const Area &area) {
    std::string directory = format("Directory %s \xB3\n", area.destination.c_str());
    std::string bottom = std::string(1, '\xC0') + std::string(76, '\xC4') + '\xD9' + '\n';
    destination.append(format("\xB3 Area %-15s %56s\xB3 Desc : %-67s \xB3\n%s", areaname.c_str(),
                              directory.c_str(), area.description.c_str(), bottom.c_str()));
}

void beginstage(FileLists &lists) {
    lists.checked.clear();
    lists.filtered.clear();
}

void addtoallfileslist(FileLists &lists, const std::string &areaname, const std::string &filename,
                       const Area &area, const EntryValues &values) {
    const std::string &allfiles = area.allfiles;
    printactivity(lists.activity, format("\nAdding description to file %-45s", allfiles.c_str()));

    ListChange change;
    change.kind = ListChange::Kind::add;
    change.areaname = sharedtext(lists, areaname);
    change.filename = filename;
    change.allfiles = sharedtext(lists, allfiles);
    std::string header;
    writeheadertofile(header, areaname, area);
    change.header = sharedtext(lists, std::move(header));
    writedescription(change.entry, filename, values);
    // The entry waits in the queue until its list is written (a burst queues thousands): it
    // keeps no room to grow.
    change.entry.shrink_to_fit();
    change.size = values.size;

    bool writable = checklist(lists, allfiles);
    if (writable && foresee(lists, change).replaced)
        printactivity(lists.activity, "\nOops, filedescription exists! Updating old description.");
    queue(lists, std::move(change), !writable);
}

void removefromallfileslist(FileLists &lists, const std::string &areaname, const Area &area,
                            const std::string &filename) {
    ListChange change;
    change.kind = ListChange::Kind::remove;
    change.areaname = sharedtext(lists, areaname);
    change.filename = filename;
    change.allfiles = sharedtext(lists, area.allfiles);
    // A removal that finds nothing leaves the list as it is, so it takes no step in the pass.
    if (foresee(lists, change).removed)
        queue(lists, std::move(change), false);
}

std::vector<std::string> listedfiles(FileLists &lists, const std::string &areaname,
                                     const Area &area) {
    EntriesBack back(lists, area.allfiles);
    if (!back)
        return {};
    SectionNames section(areaname);
    ListPass pass(back.changes(), section);
    TextBlockReader list;
    list.open(area.allfiles);
    feedeveryline(list, pass);
    return list.failed() ? std::vector<std::string>() : section.names;
}

void writeallfileslists(FileLists &lists) {
    std::vector<std::string> changed;
    for (const QueuedChange &q : lists.pending)
        if (std::find(changed.begin(), changed.end(), q.change.allfiles) == changed.end())
            changed.push_back(q.change.allfiles);
    // The lists of a batch are distinct files: a list named in two spellings is written again
    // in the next batch, after its first write is in place.
    std::vector<std::string> batch, files;
    auto writebatch = [&] {
        std::vector<Result<void>> results = writelists(lists, batch);
        for (std::size_t i = 0; i < batch.size(); ++i)
            finishlist(lists, batch[i], results[i]);
        batch.clear();
        files.clear();
    };
    for (const std::string &allfiles : changed) {
        std::string file = lists.disk.hostpath(allfiles).value_or(allfiles);
        auto samefile = [&](const std::string &f) { return equalsignorecase(f, file); };
        if (batch.size() == LISTS_AT_ONCE || std::any_of(files.begin(), files.end(), samefile))
            writebatch();
        batch.push_back(allfiles);
        files.push_back(std::move(file));
    }
    if (!batch.empty())
        writebatch();
    // With nothing left queued, the entries set aside and the shared texts go.
    if (lists.pending.empty()) {
        lists.entries.clear();
        lists.texts.clear();
    }
}
