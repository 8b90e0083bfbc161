#include "intake/fileid.h"

#include <algorithm>
#include <vector>

#include "console/safepoint.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"

namespace {

constexpr std::size_t LISTING_ROOM = 80; // a listing line holds 79 characters with its line end
constexpr std::size_t NAME_FIELD = 12;   // columns 1-12 of an entry line
constexpr std::size_t DESCRIPTION_COLUMN = 13; // 0-based start of the description part
constexpr long NUMBER_LIMIT = 9999; // reaching it ends the run, so 9997 is the highest used

std::string grvlname(const std::string &directory, long n) {
    return format("%sGRVL%04ld.TIC", directory.c_str(), n);
}

// The GRVL numbers taken in the directories that the search for a free one looks at.
std::vector<long> takengrvlnumbers(Intake &intake, bool looktickdest) {
    std::vector<long> taken;
    // Each directory's numbers come in ascending order: merged, not sorted again.
    auto add = [&taken, &intake](const std::string &directory) {
        std::vector<long> numbers = dosnumberednames(intake.disk, directory + "GRVL", ".TIC", 4);
        std::size_t before = taken.size();
        taken.insert(taken.end(), numbers.begin(), numbers.end());
        std::inplace_merge(taken.begin(), taken.begin() + static_cast<long>(before), taken.end());
    };
    if (looktickdest)
        add(intake.settings[TICKDEST]);
    add(intake.settings[BADTICKS]);
    add(intake.settings[INBOUND]);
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
Result<void> readlisting(Disk &disk, const std::string &path, std::vector<std::string> &lines) {
    TextReader listing;
    if (Result<void> opened = listing.open(disk, path); !opened)
        return opened;
    std::string piece, rest;
    while (listing.getline(piece, LISTING_ROOM)) {
        bool ended = piece.back() == '\n';
        if (ended)
            piece.pop_back();
        lines.push_back(piece);
        while (!ended && listing.getline(rest, LISTING_ROOM))
            ended = rest.back() == '\n';
    }
    if (listing.failed())
        return listing.failure();
    return succeeded();
}

// Ends the tick file being written with its line feed, closes it and gives it its GRVL name.
// False when it could not be written completely; then nothing of it is left, so that no partial
// tick file is ever processed (it has no name until complete, so not even after a kill).
bool closeidtic(Intake &intake) {
    FileWriter &idtic = intake.idtic;
    if (!idtic.isopen())
        return true;
    idtic.write("\n");
    journalnaming(intake.journal, intake.idticname);
    if (std::optional<FileStamp> written = idtic.stamp())
        journalowntick(intake.journal, intake.idticname, *written);
    Result<void> named = idtic.publish(intake.disk, intake.idticname);
    if (named) {
        journalnamed(intake.journal);
        intake.ownticks.push_back(intake.idticname);
        return true;
    }
    // Written completely but not named: the name could not be created.
    std::string what = format(idtic.ok() ? "Cannot create tick file %s, entry skipped"
                                         : "Cannot write tick file %s, entry skipped",
                              intake.idticname.c_str());
    printfailure(intake.activity, what, named.failure());
    intake.nextgrvl = 1; // its number is free again
    return false;
}

// Writes a tick file for every entry of one listing; true when every entry was converted.
bool convertlisting(Intake &intake, const std::vector<std::string> &lines) {
    FileWriter &idtic = intake.idtic;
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
        complete = closeidtic(intake) && complete;
        // An entry whose tick file an interrupted run has made already is not made again.
        if (journalconvertingentry(intake.journal, ++entry))
            continue;
        if (getnewnameandopentic(intake, line.substr(0, NAME_FIELD)) != 0) {
            complete = false;
            continue;
        }
        idtic.write(descriptionpart(line));
    }
    return closeidtic(intake) && complete;
}

} // namespace

int checkinbound_file_ids(Intake &intake) {
    std::vector<std::string> found =
        dosfindfiles(intake.disk, format("%sFILE_ID.*", intake.settings[INBOUND].c_str()),
                     intake.settings.on(LONGNAMES));
    if (found.empty())
        return 1;
    intake.listings.clear();
    for (const std::string &name : found) {
        if (intake.listings.size() == MAX_TICKS_PER_SCAN)
            break;
        if (!skippedlisting(name))
            intake.listings.push_back(name);
    }
    return 0;
}

void convert_id_to_tic(Intake &intake) {
    const std::string &inbound = intake.settings[INBOUND];
    intake.nextgrvl = 1;
    intake.takengrvl.reset();
    for (const std::string &listing : intake.listings) {
        stopifasked(
            intake.activity); // between listings: a listing is converted whole or not at all
        std::string path = format("%s%s", inbound.c_str(), listing.c_str());
        std::vector<std::string> lines;
        if (Result<void> read = readlisting(intake.disk, path, lines); !read) {
            std::string what = format("Cannot read file %s, it is kept", path.c_str());
            printfailure(intake.activity, what, read.failure());
            continue;
        }
        journalconverting(intake.journal, path);
        if (convertlisting(intake, lines)) {
            if (dosremove(intake.disk, path))
                journalconverted(intake.journal);
        } else
            printactivity(
                intake.activity,
                format("\nNot every entry of %s was converted, it is kept.", path.c_str()));
    }
}

int getnewnameandopentic(Intake &intake, const std::string &idname) {
    // The tick file being written keeps its name; it is closed and named only after the search,
    // so that the inbound directory is not changed just before the search reads it.
    const std::string writing = intake.idtic.isopen() ? intake.idticname : "";
    const std::string &inbound = intake.settings[INBOUND];
    bool looktickdest = intake.settings.on(DELETETICK, 'N');
    // Every number below nextgrvl was found taken by an earlier call and is still taken (the tick
    // files written since stand in the inbound directory). Starting there picks the number that a
    // search from 1 picks, without going over every tick file written so far for each entry.
    // The directories are searched once per conversion: the tick files it writes itself lie
    // below nextgrvl or are found by their exact names, and a name taken meanwhile by another
    // process is refused when the tick file is named.
    if (!intake.takengrvl)
        intake.takengrvl = takengrvlnumbers(intake, looktickdest);
    const std::vector<long> &taken = *intake.takengrvl;
    std::string name;
    long n = intake.nextgrvl;
    for (;;) {
        name = grvlname(inbound, n);
        bool found = std::binary_search(taken.begin(), taken.end(), n) || name == writing;
        ++n;
        if (n == NUMBER_LIMIT) {
            closeidtic(intake);
            printfailure(intake.activity,
                         format("\nFatal error : Too many GRVL????.TIC files in directory %s",
                                inbound.c_str()));
            endrun(1, format("Too many GRVL????.TIC files in directory %s.", inbound.c_str()));
        }
        // Something that is not a file (a directory, a link) may hold the name: the next number.
        if (!found && !dosexists(intake.disk, name))
            break;
    }
    // A tick file that could not be named frees its number: closeidtic then has the next search
    // start from 1 again.
    if (closeidtic(intake))
        intake.nextgrvl = n;
    if (Result<void> opened = intake.idtic.openunnamed(intake.disk, inbound, true); !opened) {
        std::string what = format("Cannot create tick file %s, entry skipped", name.c_str());
        printfailure(intake.activity, what, opened.failure());
        return 1;
    }
    intake.idticname = name;
    intake.idtic.write(format("Area FILE_ID\nFile %s\nOrigin %s\nDesc ", idname.c_str(),
                              intake.settings[ADDRESS].c_str()));
    return 0;
}
