/*
 * Works out from the recorded changes of a run what a crash after the first `prefix` of them can
 * leave on disk. Names and data are replayed apart: name changes in order, without those marked
 * lost, and data by file number, both as written and as last synced. The crash state then picks
 * which bytes each surviving name gets.
 */
#include "support/crashstate.h"

#include <algorithm>
#include <map>

// Walks backwards, so at each change the set holds just the directories synced after it. One
// unsynced directory is enough: a change that touches A and B, followed by a sync of A alone,
// stays unsynced.
std::vector<bool> unsyncednames(const TracedRun &run, std::size_t prefix) {
    std::vector<bool> unsynced(prefix, false);
    std::set<std::string> syncedsince; // directories synced after the change looked at
    bool allsynced = false;
    for (std::size_t i = prefix; i-- > 0;) {
        const FsChange &change = run.changes[i];
        if (change.kind == FsChange::syncdir)
            syncedsince.insert(change.path);
        else if (change.kind == FsChange::syncall)
            allsynced = true;
        else if (change.namechange() && !allsynced) {
            std::vector<std::string> touched = change.directories();
            unsynced[i] = std::any_of(touched.begin(), touched.end(),
                                      [&](const std::string &d) { return !syncedsince.count(d); });
        }
    }
    return unsynced;
}

namespace {

struct FileStates {
    std::map<long, FileData> written, synced;
};

// The data of every file at the end of the prefix, as written and as last synced.
FileStates filestates(const TracedRun &run, std::size_t prefix) {
    // Name changes are skipped and files go by number, so a file keeps its data here even after
    // its name is gone.
    FileTree written;
    written.files = run.initial.files;
    std::map<long, FileData> synced = run.initial.files;
    for (std::size_t i = 0; i < prefix; ++i) {
        const FsChange &change = run.changes[i];
        if (change.namechange())
            continue;
        applychange(written, change);
        if (change.kind == FsChange::syncfile)
            synced[change.file] = written.files[change.file];
        else if (change.kind == FsChange::syncall)
            synced = written.files;
        else if (change.kind == FsChange::settime)
            synced[change.file].mtime = change.offset;
    }
    return {written.files, synced};
}

} // namespace

// Compares bytes, not sync calls: a write that leaves the content as last synced does not count.
bool journalunsynced(const TracedRun &run, std::size_t prefix) {
    FileStates states = filestates(run, prefix);
    for (long file : run.journal)
        if (states.written[file].bytes != states.synced[file].bytes)
            return true;
    return false;
}

// Finds the first lost name change with a surviving journal write after it, as {change, write}.
// With change 0 lost, a journal write at 1 and its sync at 2, `kept` is 2 and the result is {0,
// 1}; without the sync it is {0, 0}, which means none, as a write found always has the higher
// index.
std::pair<std::size_t, std::size_t> lostbeforejournalline(const TracedRun &run,
                                                          const CrashState &state) {
    std::size_t kept = state.prefix; // journal writes before this one are on disk
    if (state.data != CrashState::Data::kept) {
        kept = 0;
        for (std::size_t i = 0; i < state.prefix; ++i) {
            const FsChange &change = run.changes[i];
            if ((change.kind == FsChange::syncfile && run.journal.count(change.file)) ||
                change.kind == FsChange::syncall)
                kept = i;
        }
    }
    for (std::size_t lost = 0; lost < state.namelost.size(); ++lost) {
        if (!state.namelost[lost])
            continue;
        for (std::size_t write = lost + 1; write < kept; ++write) {
            const FsChange &change = run.changes[write];
            if (change.kind == FsChange::write && run.journal.count(change.file))
                return {lost, write};
        }
    }
    return {0, 0};
}

FileTree crashtree(const TracedRun &run, const CrashState &state) {
    FileTree tree;
    tree.names = run.initial.names;
    tree.files = run.initial.files;
    for (std::size_t i = 0; i < state.prefix; ++i) {
        const FsChange &change = run.changes[i];
        if (change.namechange() && !(i < state.namelost.size() && state.namelost[i]))
            applychange(tree, change);
    }
    FileStates states = filestates(run, state.prefix);
    // Refilled from the surviving names alone, so a file without a name drops out.
    tree.files.clear();
    for (const auto &[path, entry] : tree.names) {
        if (entry.directory)
            continue;
        const FileData &written = states.written[entry.file];
        FileData &data = tree.files[entry.file] = written;
        bool journal = run.journal.count(entry.file) > 0;
        const FileData &synced = states.synced[entry.file];
        // Only the bytes are replaced; the time stays as written. A torn journal keeps its synced
        // bytes and half of the rest, rounded down: 10 synced of 15 written gives 12. If the
        // written bytes do not begin with the synced ones, it stays as written.
        if (state.data == CrashState::Data::synced ||
            (journal && state.data == CrashState::Data::journalsynced))
            data.bytes = synced.bytes;
        else if (journal && state.data == CrashState::Data::journaltorn &&
                 written.bytes.rfind(synced.bytes, 0) == 0)
            data.bytes = written.bytes.substr(
                0, synced.bytes.size() + (written.bytes.size() - synced.bytes.size()) / 2);
    }
    return tree;
}
