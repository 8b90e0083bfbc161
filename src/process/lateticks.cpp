/*
 * Keeps a list on disk of bad ticks whose files had not arrived, and moves a tick back once its
 * file is there. Each entry is a line in the journal's coding with three fields: the mark, the
 * tick file name and the awaited file name. Both changing functions read the whole list, alter it
 * in memory and write it back whole, so two of them must not overlap.
 */
#include "process/lateticks.h"

#include <algorithm>

#include "journal/line.h"
#include "platform/binaryreader.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "process/transfer.h"

namespace {

// First field of each line. Lines with another mark are skipped on reading, so changing it drops
// the entries already on disk.
constexpr const char *LATE_MARK = "W";

} // namespace

std::vector<LateTick> readlateticks(Disk &disk, const std::string &path) {
    std::vector<LateTick> ticks;
    std::string text = readownfile(disk, path).value_or("");
    // A last line without its line feed was cut short.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::optional<std::vector<std::string>> fields =
            decodejournalline(std::string_view(text).substr(at, end - at));
        if (fields && fields->size() == 3 && (*fields)[0] == LATE_MARK)
            ticks.push_back({(*fields)[1], (*fields)[2]});
    }
    return ticks;
}

Result<void> writelateticks(Disk &disk, const std::string &path,
                            const std::vector<LateTick> &ticks) {
    // An empty list is kept as no file at all; when there is none to remove, that counts as
    // success.
    if (ticks.empty())
        return dosexists(disk, path) ? dosremove(disk, path) : succeeded();
    std::string lines;
    for (const LateTick &tick : ticks)
        lines += encodejournalline({LATE_MARK, tick.tickfilename, tick.filename});
    Result<void> written = replacewhole(disk, path, lines, true);
    // On the disk before the tick it remembers leaves the inbound directory.
    if (written)
        written = disk.syncchangesfor({path});
    return written;
}

void rememberlatetick(Disk &disk, Activity &activity, const LateTick &tick) {
    std::vector<LateTick> ticks = readlateticks(disk, LATE_FILE);
    // Keeps one entry for each tick file name: a new A.TIC drops an entry for a.tic, whatever file
    // that one waited for.
    std::erase_if(ticks, [&](const LateTick &kept) {
        return equalsignorecase(kept.tickfilename, tick.tickfilename);
    });
    ticks.push_back(tick);
    if (Result<void> written = writelateticks(disk, LATE_FILE, ticks); !written)
        printfailure(activity,
                     format("Could not update file %s, %s is not taken back when its file arrives",
                            LATE_FILE, tick.tickfilename.c_str()),
                     written.failure());
}

void takebacklateticks(const Settings &settings, Disk &disk, Activity &activity) {
    std::vector<LateTick> ticks = readlateticks(disk, LATE_FILE);
    if (ticks.empty())
        return;
    bool longnames = settings.on(LONGNAMES);
    std::vector<LateTick> waiting;
    // Entries not put into `waiting` are forgotten. Of one whose file arrived, one whose file is
    // missing and one whose tick has left BADTICKS, only the second is kept.
    for (const LateTick &tick : ticks) {
        std::string badtick = settings[BADTICKS] + tick.tickfilename;
        std::string backtick = settings[INBOUND] + tick.tickfilename;
        if (!dospresent(disk, badtick, longnames))
            continue;
        if (!dospresent(disk, settings[INBOUND] + tick.filename, longnames) ||
            dosexists(disk, backtick)) {
            waiting.push_back(tick);
            continue;
        }
        printactivity(activity, format("\nThe file %s of bad tick %s has arrived.",
                                       tick.filename.c_str(), tick.tickfilename.c_str()));
        // A failed move keeps the entry, so a later run tries again.
        if (!copyorrename(disk, activity, tick.tickfilename, badtick, backtick, 1).done())
            waiting.push_back(tick);
    }
    // Entries keep their order, so equal lists mean nothing changed and the disk is spared a
    // write. A kill between the moves and this write leaves entries whose ticks are gone from
    // BADTICKS; the next run drops them.
    if (waiting != ticks)
        writelateticks(disk, LATE_FILE, waiting);
}
