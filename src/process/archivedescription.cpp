/*
 * Picks a file's description, looking into the archive only when DIZ is on and the tick has none.
 */
#include "process/archivedescription.h"

#include "intake/descriptionlines.h"
#include "platform/archivediz.h"

std::string filedescription(const Settings &settings, Disk &disk, const Tick &tick,
                            const std::string &filepath) {
    if (!settings.on(DIZ) || tick.description != NO_DESCRIPTION)
        return tick.description;
    std::optional<std::string> host = disk.hostpath(filepath);
    std::optional<std::string> diz = host ? readfileiddiz(disk, *host) : std::nullopt;
    std::string description = diz ? linesdescription(textlines(*diz), TICKDESCRIPTION_ROOM) : "";
    // No host path, no description file or no text in it: each leads back to the tick's
    // NO_DESCRIPTION.
    return description.empty() ? tick.description : description;
}
