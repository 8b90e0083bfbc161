#pragma once
// What a run knows of the host directories it has read, so that it does not read them again
// for every name it looks up. A Disk belongs to one run (or to one short look-up, for callers
// outside a run) and keeps, for each directory it has read, the names of its entries together
// with the directory's stamp as of the read.
//
// The rules that keep an out-of-date listing from losing or misfiling anything:
// - Whether a name exists as written is asked of the disk (or, for a watched listing, of its
//   events), never of a listing alone.
// - Every use of a listing first compares the directory's stamp with one stat; a directory
//   changed since (by another process, or by this one outside the Disk) is read again.
// - Changes made through the Disk keep the listings of the directories they touch up to date,
//   and the listing takes the directory's new stamp. A listing is only kept across a change
//   when its stamp still matched just before the change: at a stat of its own, or, for a
//   rename onto a target or a file made at a path just looked up, at the lstat of its
//   directory that the look-up took.
// - A name that a listing shows as free is taken with an operation that never replaces (a
//   rename without replacing, a link, an exclusive create); a refused one drops the listing, so
//   the next choice reads the directory again.
// - The look for a file's other spelling that decides whether it is there reads the directory
//   afresh (freshentries). Scans for what has arrived see the directory as it is now
//   (scanentries): a listing stands in for a new read only when it is exactly what a read gave,
//   with nothing of this Disk's changes added, and the directory had not changed in the tick of
//   the file-time clock in which it was read (see settledbefore), so that any change after the
//   read shows in its stamp. Else it is read again.
// - Where the host can watch a directory (dirwatch.h: not on network file systems), every read
//   of a directory sets a watch first. The listing then stays what a read would give across the
//   Disk's own changes for as long as its watch tells of those changes alone, in their order;
//   any other event drops it. Such a listing needs no stat around the Disk's own changes, only a
//   look at its events (and that the path still leads to the directory) when it is used; a
//   look-up of a name that it does not hold as written takes its answer from it after a look at
//   the events, in place of the stats of the path and of the directory.
//
// What it can miss: file times come from a coarse clock, so a change by another process within
// the same clock granule as the Disk's read of the directory, or between its check and its own
// change of it, may leave the stamp the Disk saw. The listing then lacks that change until the
// directory changes again. That is harmless: such a listing is used only to find the spelling
// of a path to use and to choose free numbers, never to decide that a file is missing; exact
// names are always checked on the disk, and a free name is taken exclusively, so a name taken
// meanwhile is refused and chosen again from a fresh read.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dirwatch.h"
#include "platform/hostdir.h"
#include "platform/result.h"

#include <sys/stat.h>

class Disk {
  public:
    Disk() = default;
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;
    virtual ~Disk() = default;

    // The host path of a DOS-style path (see dospath.h) and what lstat tells of it: none when
    // nothing is there.
    struct Found {
        std::string path;
        std::optional<struct stat> status;
        // What lstat told of the directory that holds it, when the path was missing as
        // written and the look-up looked at the directory.
        std::optional<struct stat> directory = std::nullopt;
        // True when the look-up found something at the path, or the directory that holds it.
        bool indirectory() const { return status || (directory && S_ISDIR(directory->st_mode)); }
    };
    // None for an unmapped drive. The path as written is tried first with one lstat; only a path
    // missing as written is looked up component by component in the listings.
    std::optional<Found> find(const std::string &dospath);
    // The same for several paths, in their order. Each host path is looked at once for all of
    // them, so a directory that holds many of the paths (or would hold them: an area directory
    // not made yet) costs one lstat, and one check of its listing, for all of them; a path whose
    // directory's listing (as of that lstat) does not hold it in any spelling is taken for
    // missing without a look of its own.
    std::vector<std::optional<Found>> findall(const std::vector<std::string> &dospaths);
    // The path alone.
    std::optional<std::string> hostpath(const std::string &dospath);
    // Opens the file at a DOS-style path with open(2) `flags`: the path as written first, so a
    // file that is there as written costs no look-up; the path that find gives only when
    // nothing is there as written. -1 (with errno) when it cannot be opened; `opened`, when
    // given, receives the host path that was opened.
    int open(const std::string &dospath, int flags, std::string *opened = nullptr);
    // As open, with the path as written only.
    int openaswritten(const std::string &dospath, int flags, std::string *opened = nullptr);

    // The entries of host directory `dir` as they are now: the listing kept from an earlier
    // read while the directory's stamp is unchanged, else a new read. nullptr when it cannot be
    // read. Valid until the next call on the Disk.
    const std::vector<HostEntry> *entries(const std::string &dir);
    // The same for a directory whose lstat has just been taken.
    const std::vector<HostEntry> *entries(const std::string &dir, const struct stat &status);
    // The same, always read from the disk.
    const std::vector<HostEntry> *freshentries(const std::string &dir);
    // The same, as a read of the disk now would give them (see above), for a directory whose
    // lstat has just been taken.
    const std::vector<HostEntry> *scanentries(const std::string &dir, const struct stat &status);

    // Changes on host paths, each keeping the listings of the directories it touches.
    // rename(2), replacing an existing target; a failure across file systems is crossdevice.
    Result<void> rename(const std::string &from, const std::string &to);
    // The same onto a target that find has just looked up.
    Result<void> rename(const std::string &from, const Found &to);
    // Renames only when the target does not exist (nothing changed otherwise).
    Result<void> renamenoreplace(const std::string &from, const std::string &to);
    // Links the open file `fd` (made with O_TMPFILE) to the new name `to`.
    Result<void> linkopenfile(int fd, const std::string &to);
    Result<void> remove(const std::string &path);
    Result<void> makedirectory(const std::string &path);
    // open(2) with O_CREAT in `flags`; the descriptor, or -1 with errno. `directory`, when
    // known, is the stamp of the directory of `path` as its look-up just saw it. `there`: the
    // look-up found a file at `path`, which a create without O_EXCL opens as it is first, so that
    // its directory is not taken as changed (nothing of it to sync).
    int create(const std::string &path, int flags, unsigned mode,
               std::optional<DirStamp> directory = std::nullopt, bool there = false);

    // Durability (SYNC Y). While syncing is on, the Disk keeps the directories that its changes
    // touched until they are synced, so that a group of changes costs one sync per directory;
    // off (the default, and SYNC N) the syncs below do nothing.
    void setsyncing(bool on) { syncs = on; }
    bool syncing() const { return syncs; }
    // Puts the bytes written to the open file `fd` on the disk.
    Result<void> syncfile(int fd);
    // Puts the entries of host directory `dir` on the disk.
    Result<void> syncdirectory(const std::string &dir);
    // Syncs, once each, the directories changed through this Disk since their last sync.
    Result<void> syncchanges();
    // The same for the changed directories that hold the DOS paths `paths`, or a directory above
    // them: what a step that relies on just those paths needs.
    Result<void> syncchangesfor(const std::vector<std::string> &paths);
    // The open file `fd` holds records that must be on the disk before the next change made
    // through this Disk (-1: none any more). It is synced once for all its records written
    // before that change.
    void holdchanges(int fd) { held = fd; }
    // The changes made through this Disk so far, and how many of them are known to be on the
    // disk (all of them while syncing is off): a note that tells of a change may be written
    // where a power cut could keep it only once that change is on the disk.
    std::uint64_t changesmade() const { return changecount; }
    std::uint64_t changessynced() const { return syncs ? syncedcount : changecount; }

    // How many times a directory has been read, for tests.
    std::size_t directoryreads() const { return reads; }

    // The host calls themselves, one system call each on a host path, errno set as by it. Every
    // operation above and every reader and writer of a run goes through these, so that a Disk
    // that keeps the run's changes in memory (overlaydisk.h) can stand in for the host.
    // lstat(2) and stat(2).
    virtual std::optional<struct stat> linkstatus(const std::string &host);
    virtual std::optional<struct stat> status(const std::string &host);
    // fstat(2) of a descriptor the Disk opened.
    virtual std::optional<struct stat> openstatus(int fd);
    // The entries of a directory (see readhostdirectory) and its stamp.
    virtual std::optional<std::vector<HostEntry>> readdirectory(const std::string &dir,
                                                                DirStamp *stamp);
    virtual std::optional<DirStamp> directorystamp(const std::string &dir);
    // open(2), with `mode` for O_CREAT.
    virtual int openfile(const std::string &host, int flags, unsigned mode = 0);
    // open(2) of a file without a name (O_TMPFILE) in directory `dir`; -1 with EOPNOTSUPP
    // where none can be made.
    virtual int openunnamedfile(const std::string &dir, int flags, unsigned mode);
    // A descriptor of the directory itself, to lock it.
    virtual int opendirectory(const std::string &dir);
    // The modification time of the file (symbolic links followed).
    virtual bool setmodified(const std::string &host, std::int64_t seconds,
                             std::int64_t nanoseconds);
    // A watch on the directory's entries (see dirwatch.h); -1 where none can be set, as for a
    // Disk whose directories are not the host's.
    virtual int watchdirectory(const std::string &dir);

  protected:
    // The changes, each as its system call; the public forms above keep the listings.
    virtual bool renamefile(const std::string &from, const std::string &to);
    virtual bool renamefilenoreplace(const std::string &from, const std::string &to);
    virtual bool linkfile(int fd, const std::string &to);
    virtual bool removefile(const std::string &host);
    virtual bool makedir(const std::string &host);

  private:
    // open and openaswritten: `spellings` tells whether a path that is not there as written is
    // looked up in other spellings.
    int openpath(const std::string &dospath, int flags, std::string *opened, bool spellings);

    struct Listing {
        DirStamp stamp;
        std::vector<HostEntry> entries; // in no particular order
        // As a read gave it, of a directory settled at the read: while the stamp matches, it is
        // what a read would give now.
        bool exact = false;
        // By the key of the entries' names, the position of one entry of that key and how many
        // there are; made at the first change or look for another spelling, so that neither
        // walks a large directory's entries (only several entries of one key do, which is
        // rare). The key is a 64-bit hash of the lower-case form: an index node then takes half
        // the memory of one that holds the name, which counts in a directory of many thousand
        // names; names whose keys are equal by chance are told apart by their spelling.
        struct Slot {
            std::uint32_t position = 0;
            std::uint32_t count = 0;
        };
        static std::uint64_t keyof(const std::string &name);
        std::unordered_map<std::uint64_t, Slot> index;
        bool indexed = false;
        // The watch set before the read, -1 for none (or none any more), and the events that the
        // Disk's own changes since the read are still to give, in their order.
        int watch = -1;
        std::deque<std::pair<WatchEvent::Kind, std::string>> expected;

        // What a look at the directory would tell a look-up in it: a directory, its identity and
        // the stamp of its read.
        struct stat directorystatus() const;
        // The Disk's own change of the entry `name`, which its watch tells as `kind` when `told`.
        void expect(WatchEvent::Kind kind, const std::string &name, bool told = true);

        // Removes the entry `name`; true when it was a searchable one (so a regular file).
        bool forget(const std::string &name);
        // Adds the entry `made`, or puts it in place of the one of its name.
        void add(HostEntry made);
        // The position of the entry `name`, none when no entry has it.
        std::optional<std::size_t> position(const std::string &name);
        // `name` when an entry has it, else the first in byte order of the names that equal it
        // ignoring case, else `name`.
        std::string spelling(const std::string &name);
    };

    const std::vector<HostEntry> *read(const std::string &dir);
    // As read, right after the watches' events were taken.
    const std::vector<HostEntry> *readaftertaking(const std::string &dir);
    // Takes the events of the watches: a listing that an event of another change reaches, or
    // whose watch ended, is dropped.
    void takewatchevents();
    // The listing of `dir` when it is kept and its stamp still matches (the stamp `now` when
    // known, else taken), or, for a watched one, its watch has told of no other change and the
    // path still leads to its directory (it then takes the new stamp); a stale one is dropped.
    Listing *current(const std::string &dir, std::optional<DirStamp> now = std::nullopt);
    // Runs `operation`, which removes the entry `gone` and makes the entry `made` (host paths,
    // either may be empty), by a rename when `moved`. `madedir`, when known, is the stamp of the
    // directory of `made` as just seen.
    Result<void> change(const std::string &gone, const std::string &made, bool moved,
                        const std::function<bool()> &operation,
                        std::optional<DirStamp> madedir = std::nullopt);
    // The listing of `dir` that a change through the Disk keeps up to date: a watched one as it
    // is, else the current one (see current).
    Listing *tochange(const std::string &dir, std::optional<DirStamp> now = std::nullopt);
    // Syncs the file held by holdchanges, before a change.
    void syncheld();
    // Gives a listing kept across a change the directory's new stamp.
    void restamp(const std::string &dir, Listing *listing);
    // The spelling of `name` in directory `dir` when it is not there as written.
    std::string spelling(const Found &dir, const std::string &name);
    // What lstat tells of the host paths already looked at in one look-up.
    using Looks = std::map<std::string, std::optional<struct stat>>;
    // The host path of the first `count` components below `start`; `looks`, when given, holds
    // the host paths that this look-up has already looked at and receives those it looks at.
    Found resolve(const std::string &start, const std::vector<std::string> &components,
                  std::size_t count, Looks *looks = nullptr);
    // The look-up of host path `written` in the watched listing of its directory, without a look
    // at the directory: the watch's events tell whether the listing is still what a read would
    // give. None when that directory has no watched listing.
    std::optional<Found> watchedlookup(const std::string &written);
    // The path of `components` below `start` when its directory is there and its listing holds
    // the last component in no spelling: missing, told without a look at the path itself.
    std::optional<Found> missingfromlisting(const std::string &start,
                                            const std::vector<std::string> &components,
                                            Looks &looks);

    std::map<std::string, Listing> listings;
    DirectoryWatch watches;
    std::map<int, std::set<std::string>> watched; // the directories of each watch
    std::size_t reads = 0;
    bool syncs = false;
    std::set<std::string> unsynced; // host directories changed since their last sync
    int held = -1;                  // the file synced before the next change, -1 for none
    std::uint64_t changecount = 0, syncedcount = 0;
};
