/*
 * Turns the two directory settings into identities, drops a repeat, sorts what is left and takes
 * the locks one after another. Waiting happens only in that last step, once the whole set is known
 * and ordered. A lock that fails is shown and the run goes on without it.
 */
#include "driver/sharedlocks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/safepoint.h"
#include "driver/run.h"
#include "platform/dospath.h"
#include "platform/format.h"

namespace {

struct Wanted {
    DirectoryIdentity identity;
    // Points into the run's settings, so those must outlive the list; it serves the messages only.
    const std::string *directory; // the DOS text of its setting
};

void lockinturn(Run &run, const Wanted &wanted) {
    DirectoryLocks &locks = run.directories;
    const char *directory = wanted.directory->c_str();
    LockResult result = locks.trylock(wanted.identity);
    // The first try does not wait, so the message appears only when another run is in the way. The
    // second result replaces busy, so the checks below serve both attempts.
    if (result == LockResult::busy) {
        printactivity(run.console, format("\nAnother Garvelin run is working in directory %s, "
                                          "waiting until it ends.",
                                          directory));
        result = locks.lock(wanted.identity);
    }
    if (result == LockResult::stopped)
        stopifasked(run.console);
    if (result == LockResult::failed)
        printactivity(
            run.console,
            format("\nCannot lock directory %s, other runs are not kept out.", directory));
}

} // namespace

void lockshareddirectories(Run &run) {
    std::vector<Wanted> wanted;
    for (int slot : {UNKNOWNAREA, INBOUND}) {
        // A directory that the look-up found missing is not there to lock.
        std::optional<Disk::Found> found = run.disk.find(run.setting(slot));
        std::optional<DirectoryIdentity> identity =
            found && found->status ? run.directories.open(run.disk, found->path) : std::nullopt;
        // When both settings lead to one directory, wanted keeps a single entry, under the text of
        // UNKNOWNAREA.
        bool again = identity && std::any_of(wanted.begin(), wanted.end(), [&](const Wanted &w) {
                         return w.identity == *identity;
                     });
        if (identity && !again)
            wanted.push_back({*identity, &run.setting(slot)});
    }
    std::sort(wanted.begin(), wanted.end(),
              [](const Wanted &a, const Wanted &b) { return a.identity < b.identity; });
    for (const Wanted &directory : wanted)
        lockinturn(run, directory);
}
