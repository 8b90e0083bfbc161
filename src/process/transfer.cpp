#include "process/transfer.h"

#include <vector>

#include "config/months.h"
#include "config/scandir.h"
#include "console/console.h"
#include "journal/journal.h"
#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

constexpr std::size_t COPY_BUFFER = 64 * 1024;

// Both paths carry a drive letter and the letters differ.
bool differentdrives(const std::string &SOURCE, const std::string &TARGET) {
    return SOURCE.size() >= 2 && TARGET.size() >= 2 &&
           lowerascii(SOURCE[0]) != lowerascii(TARGET[0]) && SOURCE[1] == ':' && TARGET[1] == ':';
}

// Opens the source, showing the message when it cannot be found.
bool opensource(Run &run, BinaryReader &source, const std::string &SOURCE, bool update) {
    if (source.open(SOURCE, update))
        return true;
    printactivity(run, format("\nError could not find file : %s!", SOURCE.c_str()));
    return false;
}

// FILEDATE and FILESIZE of a described file, from the open source.
void recordfile(Run &run, const BinaryReader &source, const std::optional<FileTime> &time,
                int TYPEFILE) {
    if (TYPEFILE == 1)
        return;
    if (time)
        storefiledate(run, static_cast<unsigned>(time->month), static_cast<unsigned>(time->day),
                      static_cast<unsigned>(time->year));
    run.file.FILESIZE = source.length();
}

// True when the look-up of a target found its directory there, so that making the target's
// directories would find each of them too: a plain name below a directory that is there.
bool indirectory(const std::string &TARGET, const std::optional<Disk::Found> &found) {
    std::string name = TARGET.substr(dosdirectory(TARGET).size());
    return found && !name.empty() && name != "." && name != ".." && found->indirectory();
}

void showoverwriting(Run &run, const std::string &TARGET) {
    printactivity(run, format("\nOverwriting %s with newer file.", TARGET.c_str()));
}

// Writes the whole source into the open temporary file; false on a failed read or write.
bool copybytes(BinaryReader &source, FileWriter &temporary) {
    std::vector<char> buffer(COPY_BUFFER);
    for (;;) {
        std::size_t got = source.read(buffer.data(), buffer.size());
        if (got == 0)
            return !source.failed();
        temporary.write(std::string_view(buffer.data(), got));
        if (!temporary.ok())
            return false;
    }
}

} // namespace

bool copyorrename(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE,
                  int x) {
    run.file.FILESIZE = -1;
    run.file.FILEDATE = "-1";
    const TICK &tick = run.intake.tick[x];
    const std::string &name = TYPEFILE == 1 ? tick.tickfilename : tick.filename;
    printactivity(run, format("\n%s moving to %s", name.c_str(), TARGET.c_str()));
    // Two spellings of one host file are never copied onto themselves.
    if (differentdrives(SOURCE, TARGET) && !dossamefile(run.disk, SOURCE, TARGET))
        return copyfile(run, SOURCE, TARGET, TYPEFILE) == 0;
    return renamefile(run, SOURCE, TARGET, TYPEFILE) == 0;
}

int renamefile(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE) {
    BinaryReader source;
    if (!opensource(run, source, SOURCE, true))
        return 1;
    recordfile(run, source, source.modified(), TYPEFILE);
    // One look-up of the target serves the check, the rename and the look at its directory;
    // only a target whose directory it did not find has its directories made (a target that is
    // the source itself has them already) and is looked up again.
    std::optional<Disk::Found> found = run.disk.find(TARGET);
    if (!indirectory(TARGET, found)) {
        scandir(run, TARGET);
        found = run.disk.find(TARGET);
    }
    // A file that already is its own target stays where it is.
    BinaryReader::Named target = source.named(found);
    source.close();
    if (target == BinaryReader::Named::same)
        return 0;
    bool existed = target != BinaryReader::Named::nothing;
    RenameResult result = found ? run.disk.rename(source.hostpath(), *found) : RenameResult::failed;
    if (result == RenameResult::crossdevice) {
        run.file.FILESIZE = -1;
        run.file.FILEDATE = "-1";
        return copyfile(run, SOURCE, TARGET, TYPEFILE);
    }
    if (existed)
        showoverwriting(run, TARGET);
    if (result == RenameResult::ok)
        return 0;
    printactivity(run, "\nError renaming file!");
    run.file.FILESIZE = -1;
    return 1;
}

int copyfile(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE) {
    BinaryReader source;
    if (!opensource(run, source, SOURCE, false))
        return 1;
    std::optional<FileTime> time = source.modified();
    recordfile(run, source, time, TYPEFILE);
    scandir(run, TARGET);
    if (dosexists(run.disk, TARGET))
        showoverwriting(run, TARGET);
    // The copy goes into a hidden file beside the target, which replaces the target only when
    // every byte has been written.
    FileWriter temporary;
    if (!temporary.opentemporary(run.disk, dosdirectory(TARGET), false))
        return 1;
    std::string temporaryname = temporary.path();
    bool copied = copybytes(source, temporary);
    source.close();
    if (!temporary.close() || !copied) {
        dosremove(run.disk, temporaryname);
        return 1;
    }
    if (time)
        dossetfiletime(temporaryname, *time);
    if (dosrename(run.disk, temporaryname, TARGET) != RenameResult::ok) {
        dosremove(run.disk, temporaryname);
        return 1;
    }
    return dosremove(run.disk, SOURCE) ? 0 : 2;
}

void storefiledate(Run &run, unsigned m, unsigned d, unsigned y) {
    if (m < 1 || m > 12) {
        run.file.FILEDATE = "-1";
        return;
    }
    run.file.FILEDATE = format("%s-%2u-%u", months[m - 1].name, d, y);
}

bool tickleftfornextrun(Run &run, int x, const std::string &fileorigin,
                        const std::string &filedestination, bool moved) {
    if (moved || !dosexists(run.disk, fileorigin) ||
        dossamefile(run.disk, fileorigin, filedestination))
        return false;
    TICK &tick = run.intake.tick[x];
    tick.processed = 1;
    journaldropped(run);
    printactivity(run,
                  format("\nTick file %s is left for the next run.", tick.tickfilename.c_str()));
    return true;
}
