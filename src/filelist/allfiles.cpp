#include "filelist/allfiles.h"
#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "config/scandir.h"
#include "console/safepoint.h"
#include "filelist/description.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/format.h"
#include "platform/saturating.h"
#include "run/run.h"

namespace {

// Code page 437 box drawing.
constexpr char VERTICAL = '\xB3';
constexpr char HORIZONTAL = '\xC4';

constexpr const char *TOTAL_TEXT = "Total amount of bytes :"; // begins a total line
constexpr std::size_t TOTAL_TEXT_LENGTH = 23;
constexpr std::size_t TOTAL_NUMBER_AT = 24; // the total follows "Total amount of bytes : "
constexpr std::size_t NAME_FIELD = 12;      // columns of the file name in an entry
constexpr const char *CONTINUATION = "    ";

std::string border(char left, char right) {
    return std::string(1, left) + std::string(76, HORIZONTAL) + right + '\n';
}
std::string topborder() {
    return border('\xDA', '\xBF');
}
std::string bottomborder() {
    return border('\xC0', '\xD9');
}

char charat(const std::string &line, std::size_t i) {
    return i < line.size() ? line[i] : '\0';
}

bool beginswith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

bool istotalline(std::string_view line) {
    return compareignorecase(line, TOTAL_TEXT, TOTAL_TEXT_LENGTH) == 0;
}

// The number after the first `at` characters, as strtoll reads it (saturating).
std::int64_t numberafter(const std::string &line, std::size_t at) {
    return at < line.size() ? std::strtoll(line.c_str() + at, nullptr, 10) : 0;
}

void writetotalline(FileWriter &temp, std::int64_t total) {
    temp.write(format("%s%lld\n", "\nTotal amount of bytes : ", static_cast<long long>(total)));
}

// Writes the total line from the total line L of the old list: its number plus the new file's
// size, less the size of the entry replaced (0 while none is).
void writetotal(Run &run, FileWriter &temp, const std::string &L) {
    std::int64_t OLDTOTAL = numberafter(L, TOTAL_NUMBER_AT);
    std::int64_t total =
        subtractsaturating(addsaturating(OLDTOTAL, run.file.FILESIZE), run.filelist.EXISTOLDTOTAL);
    writetotalline(temp, total);
}

// True when the entry line names the file: its first 12 columns without trailing blanks equal
// the file name ignoring case. (A 12-character name may run straight into its size.)
// (Called for every line of a section until the entry is placed, so it copies nothing.)
bool namesfile(std::string_view line, const std::string &filename) {
    std::size_t n = filename.size();
    if (n == 0 || n > NAME_FIELD || line.size() < n || filename.back() == ' ' ||
        compareignorecase(line, filename, n) != 0 || line.substr(0, n).find('\n') != line.npos)
        return false;
    // Behind the name, up to the end of the field, only blanks or the line's end.
    for (std::size_t i = n; i < std::min(line.size(), NAME_FIELD); ++i)
        if (line[i] != ' ')
            return line[i] == '\n';
    return true;
}

// Copies the list into temp line by line, putting the entry of tick x where it belongs.
void copywithentry(Run &run, int x, TextReader &list, FileWriter &temp) {
    const TICK &t = run.intake.tick[x];
    const std::string FNAME = t.filename + " ";
    const std::string areakey = std::string(1, VERTICAL) + " Area " + t.areaname + " ";
    const std::string areaheader = std::string(1, VERTICAL) + " Area ";
    bool AREAMATCH = false;
    bool DESCWRITTEN = false;
    std::string L;

    // The lines that the rules below would copy as they are until the entry is in, for the copy
    // that goes byte for byte. A line whose test would reach its line end is left to the rules,
    // so the two ways never decide differently.
    const std::size_t testedbeforearea =
        std::max({TOTAL_TEXT_LENGTH, areakey.size(), areaheader.size()});
    const std::size_t testedinarea = std::max({TOTAL_TEXT_LENGTH, FNAME.size(), areaheader.size()});
    // Continuation lines of entries (they begin with a blank) are copied as they are, but a
    // border, unless the new name sorts before a blank.
    const bool blankledcopied = static_cast<unsigned char>(lowerascii(FNAME[0])) >= ' ';
    auto copiedbytherules = [&](std::string_view line) {
        if (line.size() < (AREAMATCH ? testedinarea : testedbeforearea))
            return false;
        if (line[0] == ';')
            return true;
        if (istotalline(line))
            return false;
        if (!AREAMATCH)
            return compareignorecase(line, areakey, areakey.size()) != 0 &&
                   !(beginswith(line, areaheader) &&
                     compareignorecase(areakey, line, areakey.size()) < 0);
        if (line[2] == HORIZONTAL)
            return false;
        // Most entry lines differ from the name within its length: that difference alone says
        // whether the line sorts after the new entry, and it cannot name the file.
        int order = compareignorecase(t.filename, line, t.filename.size());
        if (order != 0)
            return order > 0 || line[0] == VERTICAL;
        bool sortsafter = compareignorecase(FNAME, line, FNAME.size()) < 0 && line[0] != VERTICAL;
        return !namesfile(line, t.filename) && !sortsafter;
    };
    // Most lines are continuation lines: those are told apart here, where the copy can inline it.
    auto copiedasitis = [&](std::string_view line) {
        if (blankledcopied && !line.empty() && line[0] == ' ')
            return line.size() < 3 || line[2] != HORIZONTAL;
        return copiedbytherules(line);
    };

    // Once the entry is in, the rules copy every line but empty and total lines as it is.
    auto copiedafterentry = [](std::string_view line) {
        return !line.empty() && !istotalline(line);
    };

    while (temp.ok() && list.getline(L)) {
        if (beginswith(L, ";")) {
            temp.write(L);
        } else if (L == "\n") {
            // Empty lines are dropped; the one before the total is written anew with it.
        } else if (!AREAMATCH) {
            if (istotalline(L)) {
                // No section for the area, and it sorts after all others.
                temp.write(topborder());
                writeheadertofile(run, temp, x);
                writedescription(run, temp, x);
                writetotal(run, temp, L);
                AREAMATCH = DESCWRITTEN = true;
            } else if (compareignorecase(L, areakey, areakey.size()) == 0) {
                // The area's header line: it and the description line and bottom border after it.
                temp.write(L);
                for (int i = 0; i < 2 && list.getline(L); ++i)
                    temp.write(L);
                AREAMATCH = true;
            } else if (beginswith(L, areaheader) &&
                       compareignorecase(areakey, L, areakey.size()) < 0) {
                // No section for the area, and it belongs before this one: the top border just
                // copied heads the new section, and this section gets a fresh one.
                writeheadertofile(run, temp, x);
                writedescription(run, temp, x);
                temp.write(topborder());
                temp.write(L);
                AREAMATCH = DESCWRITTEN = true;
            } else {
                temp.write(L);
            }
        } else if (!DESCWRITTEN) {
            if (istotalline(L)) {
                // The last section, and the file sorts after all its entries.
                writedescription(run, temp, x);
                writetotal(run, temp, L);
                DESCWRITTEN = true;
            } else if (namesfile(L, t.filename)) {
                printactivity(run, "\nOops, filedescription exists! Updating old description.");
                run.filelist.EXISTOLDTOTAL = numberafter(L, NAME_FIELD);
                writedescription(run, temp, x);
                DESCWRITTEN = true;
                // The old entry's continuation lines go; the line after them stays as it is,
                // except that a total line gets the corrected total.
                while (list.getline(L)) {
                    if (beginswith(L, CONTINUATION))
                        continue;
                    if (istotalline(L))
                        writetotal(run, temp, L);
                    else
                        temp.write(L);
                    break;
                }
            } else if (compareignorecase(FNAME, L, FNAME.size()) < 0 &&
                       charat(L, 2) != HORIZONTAL && charat(L, 0) != VERTICAL) {
                // The first entry that comes after the new one.
                writedescription(run, temp, x);
                temp.write(L);
                DESCWRITTEN = true;
            } else if (charat(L, 2) == HORIZONTAL) {
                // A border: the next area's section begins.
                writedescription(run, temp, x);
                temp.write(L);
                DESCWRITTEN = true;
            } else {
                temp.write(L);
            }
        } else if (istotalline(L)) {
            writetotal(run, temp, L);
        } else {
            temp.write(L);
        }
        if (DESCWRITTEN)
            list.copylines(temp, copiedafterentry, TOTAL_TEXT[0]);
        else
            list.copylines(temp, copiedasitis);
    }
}

void discard(FileWriter &temp) {
    std::string temppath = temp.path();
    temp.close();
    dosremove(temppath);
}

// Puts a complete temporary file in the list's place by one rename; on any failure the
// temporary file goes and the list stays as it was.
// When the list gets the entry of the journal's current record, the journal names the temporary
// file before the rename, so that the next run can tell whether an interrupted rename was made.
bool replacelist(Run &run, FileWriter &temp, const std::string &ALLFILES, bool listisnew,
                 bool recordsentry = true) {
    std::string temppath = temp.path();
    if (!temp.close()) {
        dosremove(temppath);
        return false;
    }
    if (recordsentry)
        journallisting(run, temppath);
    // A new list never replaces one that has appeared meanwhile.
    bool replaced = listisnew ? dosrenamenoreplace(temppath, ALLFILES)
                              : dosrename(temppath, ALLFILES) == RenameResult::ok;
    if (replaced && recordsentry) {
        journallisted(run);
    } else if (!replaced) {
        if (recordsentry)
            journalwithdrawn(run, temppath);
        dosremove(temppath);
    }
    return replaced;
}

void createallfileslist(Run &run, int x) {
    const std::string &ALLFILES = run.areas.ALLFILES;
    FileWriter temp;
    bool made = false;
    if (temp.opentemporary(dosdirectory(ALLFILES), true)) {
        temp.write(format("; %s created by %s.\n", ALLFILES.c_str(), PROGRAM_ID));
        temp.write(format("; Kept up to date by %s.\n", PROGRAM_ID));
        temp.write(topborder());
        writeheadertofile(run, temp, x);
        writedescription(run, temp, x);
        temp.write(format("%s%-lld",
                          "\nTotal amount of bytes : ", static_cast<long long>(run.file.FILESIZE)));
        made = replacelist(run, temp, ALLFILES, true);
    }
    if (!made)
        printactivity(run, format("\nCould not create file %s.", ALLFILES.c_str()));
}

// The list's directory, opened for its lock; none when it is not there.
std::optional<DirectoryIdentity> openlistdirectory(Run &run, const std::string &ALLFILES) {
    std::optional<std::string> host = hostpath(dosdirectory(ALLFILES));
    return host ? run.directories.open(*host) : std::nullopt;
}

// Keeps runs of other working directories out of the list's directory while this run reads and
// rewrites the list, for as long as `turn` lasts. With `makemissing`, a missing directory is
// made first, as a new list needs it. A stop signal while waiting ends the run before the list
// is touched.
void locklistdirectory(Run &run, const std::string &ALLFILES, DirectoryTurn &turn,
                       bool makemissing) {
    std::optional<DirectoryIdentity> directory = openlistdirectory(run, ALLFILES);
    if (!directory && makemissing) {
        scandir(run, ALLFILES); // shows what it cannot make, as for every new list
        directory = openlistdirectory(run, ALLFILES);
    }
    if (directory && turn.wait(*directory) == LockResult::stopped)
        stopifasked(run);
}

} // namespace

void writeheadertofile(Run &run, FileWriter &destination, int z) {
    std::string directory = format("Directory %s \xB3\n", run.areas.FILEDEST.c_str());
    destination.write(format("\xB3 Area %-15s %56s\xB3 Desc : %-67s \xB3\n%s",
                             run.intake.tick[z].areaname.c_str(), directory.c_str(),
                             run.areas.FILEECHODESC.c_str(), bottomborder().c_str()));
}

void addtoallfileslist(Run &run, int x) {
    const std::string &ALLFILES = run.areas.ALLFILES;
    run.filelist.EXISTOLDTOTAL = 0;
    printactivity(run, format("\nAdding description to file %-45s", ALLFILES.c_str()));

    DirectoryTurn turn(run.directories);
    locklistdirectory(run, ALLFILES, turn, true);
    TextReader list;
    if (!list.open(ALLFILES) && !dosexists(ALLFILES)) {
        createallfileslist(run, x);
        return;
    }
    bool updated = false;
    FileWriter temp;
    if (list.isopen() && temp.opentemporary(dosdirectory(ALLFILES), true)) {
        copywithentry(run, x, list, temp);
        if (list.failed())
            discard(temp);
        else
            updated = replacelist(run, temp, ALLFILES, false);
    }
    if (!updated)
        printactivity(
            run, format("\nCould not update file %s, it is left as it was.", ALLFILES.c_str()));
}

void removefromallfileslist(Run &run, int x, const std::string &filename) {
    const std::string &ALLFILES = run.areas.ALLFILES;
    DirectoryTurn turn(run.directories);
    locklistdirectory(run, ALLFILES, turn, false);
    TextReader list;
    if (!list.open(ALLFILES))
        return; // no list: nothing is listed
    FileWriter temp;
    if (!temp.opentemporary(dosdirectory(ALLFILES), true)) {
        printactivity(
            run, format("\nCould not update file %s, it is left as it was.", ALLFILES.c_str()));
        return;
    }
    const std::string areakey =
        std::string(1, VERTICAL) + " Area " + run.intake.tick[x].areaname + " ";
    const std::string areaheader = std::string(1, VERTICAL) + " Area ";
    bool inarea = false;
    bool removed = false;
    std::int64_t removedsize = 0;
    std::string L;
    bool readahead = false; // L holds the line after a removed entry, not yet handled
    while (temp.ok() && (readahead || list.getline(L))) {
        readahead = false;
        if (beginswith(L, ";")) {
            temp.write(L);
        } else if (L == "\n") {
            // Dropped as by an update; the one before the total is written anew with it.
        } else if (istotalline(L)) {
            writetotalline(temp, subtractsaturating(numberafter(L, TOTAL_NUMBER_AT), removedsize));
        } else if (inarea && !removed && namesfile(L, filename)) {
            // The entry and its continuation lines go.
            removedsize = numberafter(L, NAME_FIELD);
            removed = true;
            while (list.getline(L))
                if (!beginswith(L, CONTINUATION)) {
                    readahead = true;
                    break;
                }
        } else if (compareignorecase(L, areakey, areakey.size()) == 0) {
            // The area's header line, its description line and its bottom border.
            temp.write(L);
            for (int i = 0; i < 2 && list.getline(L); ++i)
                temp.write(L);
            inarea = true;
        } else {
            // A border or another area's header ends the area's section.
            if (charat(L, 2) == HORIZONTAL || beginswith(L, areaheader))
                inarea = false;
            temp.write(L);
        }
    }
    if (!removed) {
        discard(temp); // not listed: the list stays as it is
        return;
    }
    bool updated = !list.failed() && replacelist(run, temp, ALLFILES, false, false);
    if (!updated) {
        if (temp.isopen())
            discard(temp);
        printactivity(
            run, format("\nCould not update file %s, it is left as it was.", ALLFILES.c_str()));
    }
}
