#include "intake/fileid.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/safepoint.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "run/run.h"

namespace {

constexpr std::size_t LISTING_ROOM = 80; // a listing line holds 79 characters with its line end
constexpr std::size_t NAME_FIELD = 12;   // columns 1-12 of an entry line
constexpr std::size_t DESCRIPTION_COLUMN = 13; // 0-based start of the description part
constexpr long NUMBER_LIMIT = 9999; // reaching it ends the run, so 9997 is the highest used

std::string grvlname(const std::string &directory, long n) {
    return format("%sGRVL%04ld.TIC", directory.c_str(), n);
}

// The GRVL numbers taken in the directories that the search for a free one looks at.
std::vector<long> takengrvlnumbers(Run &run, bool looktickdest) {
    std::vector<long> taken;
    // Each directory's numbers come in ascending order: merged, not sorted again.
    auto add = [&taken, &run](const std::string &directory) {
        std::vector<long> numbers = dosnumberednames(run.disk, directory + "GRVL", ".TIC", 4);
        std::size_t before = taken.size();
        taken.insert(taken.end(), numbers.begin(), numbers.end());
        std::inplace_merge(taken.begin(), taken.begin() + static_cast<long>(before), taken.end());
    };
    if (looktickdest)
        add(run.setting(TICKDEST));
    add(run.setting(BADTICKS));
    add(run.setting(INBOUND));
    return taken;
}

bool upperis(char c, char upper) {
    return c == upper || c == upper + ('a' - 'A');
}

// Listings whose name ends in three characters beginning with "DI", such as FILE_ID.DIZ.
bool skippedlisting(const std::string &name) {
    std::size_t n = name.size();
    return n >= 3 && upperis(name[n - 3], 'D') && upperis(name[n - 2], 'I');
}

bool blankonly(const std::string &line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

bool iscontinuation(const std::string &line) {
    return line.size() >= DESCRIPTION_COLUMN && line.find_first_not_of(' ') >= DESCRIPTION_COLUMN;
}

std::string descriptionpart(const std::string &line) {
    return line.size() > DESCRIPTION_COLUMN ? line.substr(DESCRIPTION_COLUMN) : std::string();
}

// Reads the lines of a listing without their line ends; of a line over 79 characters only the
// first 79 are kept and the rest is skipped. False when the listing cannot be read.
bool readlisting(const std::string &path, std::vector<std::string> &lines) {
    TextReader listing;
    if (!listing.open(path))
        return false;
    std::string piece, rest;
    while (listing.getline(piece, LISTING_ROOM)) {
        bool ended = piece.back() == '\n';
        if (ended)
            piece.pop_back();
        lines.push_back(piece);
        while (!ended && listing.getline(rest, LISTING_ROOM))
            ended = rest.back() == '\n';
    }
    return !listing.failed();
}

// Ends the tick file being written with its line feed, closes it and gives it its GRVL name.
// False when it could not be written completely; then nothing of it is left, so that no partial
// tick file is ever processed (it has no name until complete, so not even after a kill).
bool closeidtic(Run &run) {
    FileWriter &idtic = run.intake.idtic;
    if (!idtic.isopen())
        return true;
    idtic.write("\n");
    journalnaming(run, run.intake.IDTICNAME);
    if (std::optional<FileStamp> written = idtic.stamp())
        journalowntick(run, run.intake.IDTICNAME, *written);
    if (idtic.publish(run.disk, run.intake.IDTICNAME)) {
        journalnamed(run);
        run.intake.OWNTICKS.push_back(run.intake.IDTICNAME);
        return true;
    }
    // Written completely but not named: the name could not be created.
    const char *text = idtic.ok() ? "\nCannot create tick file %s, entry skipped."
                                  : "\nCannot write tick file %s, entry skipped.";
    printactivity(run, format(text, run.intake.IDTICNAME.c_str()));
    run.intake.NEXTGRVL = 1; // its number is free again
    return false;
}

// Writes a tick file for every entry of one listing; true when every entry was converted.
bool convertlisting(Run &run, const std::vector<std::string> &lines) {
    FileWriter &idtic = run.intake.idtic;
    bool complete = true;
    int entry = -1;
    for (const std::string &line : lines) {
        if (blankonly(line))
            continue;
        if (iscontinuation(line)) {
            // Ignored before the first entry and for an entry whose tick file was not created.
            if (idtic.isopen()) {
                idtic.write(" ");
                idtic.write(descriptionpart(line));
            }
            continue;
        }
        complete = closeidtic(run) && complete;
        // An entry whose tick file an interrupted run has made already is not made again.
        if (journalconvertingentry(run, ++entry))
            continue;
        if (getnewnameandopentic(run, line.substr(0, NAME_FIELD)) != 0) {
            complete = false;
            continue;
        }
        idtic.write(descriptionpart(line));
    }
    return closeidtic(run) && complete;
}

} // namespace

int checkinbound_file_ids(Run &run) {
    std::vector<std::string> found =
        dosfindfiles(run.disk, format("%sFILE_ID.*", run.setting(INBOUND).c_str()));
    if (found.empty())
        return 1;
    int taken = 0;
    for (const std::string &name : found) {
        if (taken == MAX_TICKS_PER_SCAN)
            break;
        if (!skippedlisting(name))
            run.intake.tick[taken++].tickfilename = name;
    }
    run.intake.NUMBEROFID = taken;
    return 0;
}

void convert_id_to_tic(Run &run) {
    const std::string &inbound = run.setting(INBOUND);
    run.intake.NEXTGRVL = 1;
    run.intake.takengrvl.reset();
    for (int i = 0; i < run.intake.NUMBEROFID; ++i) {
        stopifasked(run); // between listings: a listing is converted whole or not at all
        std::string path = format("%s%s", inbound.c_str(), run.intake.tick[i].tickfilename.c_str());
        std::vector<std::string> lines;
        if (!readlisting(path, lines)) {
            printactivity(run, format("\nCannot read file %s, it is kept.", path.c_str()));
            continue;
        }
        journalconverting(run, path);
        if (convertlisting(run, lines)) {
            if (dosremove(run.disk, path))
                journalconverted(run);
        } else
            printactivity(
                run, format("\nNot every entry of %s was converted, it is kept.", path.c_str()));
    }
}

int getnewnameandopentic(Run &run, const std::string &idname) {
    // The tick file being written keeps its name; it is closed and named only after the search,
    // so that the inbound directory is not changed just before the search reads it.
    const std::string writing = run.intake.idtic.isopen() ? run.intake.IDTICNAME : "";
    const std::string &inbound = run.setting(INBOUND);
    bool looktickdest = run.on(DELETETICK, 'N');
    // Every number below NEXTGRVL was found taken by an earlier call and is still taken (the tick
    // files written since stand in the inbound directory). Starting there picks the number that a
    // search from 1 picks, without going over every tick file written so far for each entry.
    // The directories are searched once per conversion: the tick files it writes itself lie
    // below NEXTGRVL or are found by their exact names, and a name taken meanwhile by another
    // process is refused when the tick file is named.
    if (!run.intake.takengrvl)
        run.intake.takengrvl = takengrvlnumbers(run, looktickdest);
    const std::vector<long> &taken = *run.intake.takengrvl;
    std::string name;
    long n = run.intake.NEXTGRVL;
    for (;;) {
        name = grvlname(inbound, n);
        bool found = std::binary_search(taken.begin(), taken.end(), n) || name == writing;
        ++n;
        if (n == NUMBER_LIMIT) {
            closeidtic(run);
            printactivity(run, format("\nFatal error : Too many GRVL????.TIC files in directory %s",
                                      inbound.c_str()));
            endrun(1);
        }
        // Something that is not a file (a directory, a link) may hold the name: the next number.
        if (!found && !dosexists(run.disk, name))
            break;
    }
    // A tick file that could not be named frees its number: closeidtic then has the next search
    // start from 1 again.
    if (closeidtic(run))
        run.intake.NEXTGRVL = n;
    if (!run.intake.idtic.openunnamed(run.disk, inbound, true)) {
        printactivity(run, format("\nCannot create tick file %s, entry skipped.", name.c_str()));
        return 1;
    }
    run.intake.IDTICNAME = name;
    run.intake.idtic.write(format("Area FILE_ID\nFile %s\nOrigin %s\nDesc ", idname.c_str(),
                                  run.setting(ADDRESS).c_str()));
    return 0;
}
