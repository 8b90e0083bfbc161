#pragma once
// The changes a run made to its files, read from the output of `strace -f -y -xx` with the
// calls of STRACE_CHANGE_CALLS traced: writes and syncs of files (by the file, whatever its
// name), and the changes of names and directories, in the order the run made them.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/filetree.h"

// The calls to trace (strace -e trace=...).
extern const char *const STRACE_CHANGE_CALLS;

struct FsChange {
    enum Kind {
        write,    // `bytes` at `offset` into `file`
        truncate, // `file` cut or grown to `offset` bytes
        settime,  // `file` modified at `offset` nanoseconds
        syncfile, // the data of `file` reach the disk
        create,   // a new empty `file` named `path`
        link,     // `file` gets the name `path` as well
        rename,   // the name `path` (of `file`, or a directory) becomes `target`
        unlink,   // the name `path` of `file` goes
        mkdir,    // the directory `path` is made
        rmdir,    // the empty directory `path` goes
        syncdir,  // the names in the directory `path` reach the disk
        syncall,  // everything reaches the disk
    };
    Kind kind = write;
    long file = 0;
    std::string path, target;
    std::string bytes;
    std::int64_t offset = 0;
    std::string call; // the traced call, readable

    bool namechange() const { return kind >= create && kind <= rmdir; }
    // The directories whose names a name change alters.
    std::vector<std::string> directories() const;
};

// Makes a change on `tree`: false (and nothing changed) when a name change cannot be made there,
// as when the name it renames is not there.
bool applychange(FileTree &tree, const FsChange &change);

struct TraceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The changes of the traced run `trace` that began on `tree` (which is brought to the state the
// run left) with `cwd` its working directory. Calls on files outside the tree's roots and on the
// paths `ignored` are left out. Throws TraceError on a line it cannot follow.
std::vector<FsChange> readchanges(const std::string &trace, FileTree &tree, const std::string &cwd,
                                  const std::set<std::string> &ignored);
