#include "process/transfer.h"

#include <cerrno>
#include <vector>

#include "config/months.h"
#include "config/scandir.h"
#include "journal/journal.h"
#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"

namespace {

constexpr std::size_t COPY_BUFFER = 64 * 1024;

// Both paths carry a drive letter and the letters differ.
bool differentdrives(const std::string &sourcepath, const std::string &targetpath) {
    return sourcepath.size() >= 2 && targetpath.size() >= 2 &&
           lowerascii(sourcepath[0]) != lowerascii(targetpath[0]) && sourcepath[1] == ':' &&
           targetpath[1] == ':';
}

// Opens the source, showing the message when it cannot be found.
Result<void> opensource(Disk &disk, Activity &activity, BinaryReader &source,
                        const std::string &sourcepath, bool update) {
    Result<void> opened = source.open(disk, sourcepath, update);
    if (!opened)
        printfailure(activity, format("\nError could not find file : %s!", sourcepath.c_str()),
                     format("Cannot open file %s", sourcepath.c_str()), opened.failure());
    return opened;
}

// The move as far as it got, failed for `failure`.
Moved failedfor(Moved moved, const Failure &failure) {
    moved.status = moved.status == 0 ? 1 : moved.status;
    moved.failure = failure;
    return moved;
}

// A copy that failed for `failure`, told in the detailed log (the screen shows no copy failure).
Moved copyfailed(Activity &activity, Moved moved, const Failure &failure,
                 const std::string &sourcepath, const std::string &targetpath) {
    activity.note(format("Cannot copy %s to %s: %s.", sourcepath.c_str(), targetpath.c_str(),
                         failure.reason.c_str()),
                  Severity::error);
    return failedfor(moved, failure);
}

// The size and date of a described file, from the open source.
void recordfile(Moved &moved, const BinaryReader &source, const std::optional<FileTime> &time,
                int typefile) {
    if (typefile == 1)
        return;
    if (time)
        moved.date =
            storefiledate(static_cast<unsigned>(time->month), static_cast<unsigned>(time->day),
                          static_cast<unsigned>(time->year));
    moved.size = source.length();
}

// True when the look-up of a target found its directory there, so that making the target's
// directories would find each of them too: a plain name below a directory that is there.
bool indirectory(const std::string &targetpath, const std::optional<Disk::Found> &found) {
    std::string name = targetpath.substr(dosdirectory(targetpath).size());
    return found && !name.empty() && name != "." && name != ".." && found->indirectory();
}

void showoverwriting(Activity &activity, const std::string &targetpath) {
    printactivity(activity, format("\nOverwriting %s with newer file.", targetpath.c_str()));
}

// Writes the whole source into the open temporary file; a failed write shows when the file is
// closed.
Result<void> copybytes(BinaryReader &source, FileWriter &temporary) {
    std::vector<char> buffer(COPY_BUFFER);
    for (;;) {
        std::size_t got = source.read(buffer.data(), buffer.size());
        if (got == 0)
            return source.failed() ? Result<void>(Failure{"the file could not be read"})
                                   : succeeded();
        temporary.write(std::string_view(buffer.data(), got));
        if (!temporary.ok())
            return succeeded();
    }
}

} // namespace

Moved copyorrename(Disk &disk, Activity &activity, const std::string &name,
                   const std::string &sourcepath, const std::string &targetpath, int typefile) {
    printactivity(activity, format("\n%s moving to %s", name.c_str(), targetpath.c_str()));
    // Two spellings of one host file are never copied onto themselves.
    if (differentdrives(sourcepath, targetpath) && !dossamefile(disk, sourcepath, targetpath))
        return copyfile(disk, activity, sourcepath, targetpath, typefile);
    return renamefile(disk, activity, sourcepath, targetpath, typefile);
}

Moved renamefile(Disk &disk, Activity &activity, const std::string &sourcepath,
                 const std::string &targetpath, int typefile) {
    Moved moved;
    BinaryReader source;
    if (Result<void> opened = opensource(disk, activity, source, sourcepath, true); !opened)
        return failedfor(moved, opened.failure());
    recordfile(moved, source, source.modified(), typefile);
    // One look-up of the target serves the check, the rename and the look at its directory;
    // only a target whose directory it did not find has its directories made (a target that is
    // the source itself has them already) and is looked up again.
    std::optional<Disk::Found> found = disk.find(targetpath);
    if (!indirectory(targetpath, found)) {
        scandir(disk, activity, targetpath);
        found = disk.find(targetpath);
    }
    // A file that already is its own target stays where it is.
    BinaryReader::Named target = source.named(found);
    source.close();
    if (target == BinaryReader::Named::same) {
        moved.status = 0;
        return moved;
    }
    bool existed = target != BinaryReader::Named::nothing;
    Result<void> renamed =
        found ? disk.rename(source.hostpath(), *found) : Result<void>(systemfailure(ENOENT));
    if (!renamed && crossdevice(renamed.failure()))
        return copyfile(disk, activity, sourcepath, targetpath, typefile);
    if (existed)
        showoverwriting(activity, targetpath);
    if (renamed) {
        moved.status = 0;
        return moved;
    }
    printfailure(activity, "\nError renaming file!",
                 format("Error renaming file %s to %s", sourcepath.c_str(), targetpath.c_str()),
                 renamed.failure());
    moved.size = -1;
    return failedfor(moved, renamed.failure());
}

Moved copyfile(Disk &disk, Activity &activity, const std::string &sourcepath,
               const std::string &targetpath, int typefile) {
    Moved moved;
    BinaryReader source;
    if (Result<void> opened = opensource(disk, activity, source, sourcepath, false); !opened)
        return failedfor(moved, opened.failure());
    std::optional<FileTime> time = source.modified();
    recordfile(moved, source, time, typefile);
    scandir(disk, activity, targetpath);
    if (dosexists(disk, targetpath))
        showoverwriting(activity, targetpath);
    // The copy goes into a hidden file beside the target, which replaces the target only when
    // every byte has been written.
    FileWriter temporary;
    if (Result<void> opened = temporary.opentemporary(disk, dosdirectory(targetpath), false);
        !opened)
        return copyfailed(activity, moved, opened.failure(), sourcepath, targetpath);
    std::string temporaryname = temporary.path();
    Result<void> copied = copybytes(source, temporary);
    // The copy keeps the permission bits of its source: a kept tick holds a password.
    if (copied)
        copied = temporary.setpermissions(source.permissions());
    source.close();
    Result<void> closed = temporary.close();
    if (!closed || !copied) {
        dosremove(disk, temporaryname);
        return copyfailed(activity, moved, copied ? closed.failure() : copied.failure(), sourcepath,
                          targetpath);
    }
    if (time)
        dossetfiletime(disk, temporaryname, *time);
    if (Result<void> renamed = dosrename(disk, temporaryname, targetpath); !renamed) {
        dosremove(disk, temporaryname);
        return copyfailed(activity, moved, renamed.failure(), sourcepath, targetpath);
    }
    // The source goes only once the copy and its name are on the disk; a copy that cannot be
    // made durable goes again, the source staying the one copy.
    if (Result<void> synced = disk.syncchanges(); !synced) {
        dosremove(disk, targetpath);
        return failedfor(moved, synced.failure());
    }
    Result<void> removed = dosremove(disk, sourcepath);
    if (!removed) {
        moved.status = 2;
        activity.note(format("Copied %s to %s but cannot remove it: %s.", sourcepath.c_str(),
                             targetpath.c_str(), removed.failure().reason.c_str()),
                      Severity::error);
        return failedfor(moved, removed.failure());
    }
    moved.status = 0;
    return moved;
}

std::string storefiledate(unsigned m, unsigned d, unsigned y) {
    if (m < 1 || m > 12)
        return "-1";
    return format("%s-%2u-%u", months[m - 1].name, d, y);
}

bool tickleftfornextrun(Disk &disk, Activity &activity, Journal &journal, Tick &tick,
                        const std::string &fileorigin, const std::string &filedestination,
                        bool moved) {
    if (moved || !dosexists(disk, fileorigin) || dossamefile(disk, fileorigin, filedestination))
        return false;
    tick.processed = true;
    journaldropped(journal);
    printactivity(activity,
                  format("\nTick file %s is left for the next run.", tick.tickfilename.c_str()));
    return true;
}
