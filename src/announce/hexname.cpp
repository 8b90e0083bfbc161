/*
 * Gives a finished packet an eight-digit hex name by trying to rename it and counting up while
 * names are taken.
 */
#include "announce/hexname.h"

#include "platform/dosfs.h"
#include "platform/format.h"

std::string hexpacketname(const std::string &directory, std::uint32_t n) {
    return directory + format("%08x.pkt", static_cast<unsigned>(n));
}

Result<Naming> renametohexname(const std::string &temporary, const std::string &directory,
                               std::uint32_t &number) {
    Disk disk;
    return renametohexname(disk, temporary, directory, number);
}

Result<Naming> renametohexname(Disk &disk, const std::string &temporary,
                               const std::string &directory, std::uint32_t &number) {
    // Coming back to this number means every 32-bit value was tried once.
    std::uint32_t start = number;
    do {
        std::string name = hexpacketname(directory, number);
        Result<void> renamed = dosrenamenoreplace(disk, temporary, name);
        if (renamed)
            return Naming::named;
        // The name is not there, so the rename failed for some other reason, and counting up would
        // not help.
        if (!dosexists(disk, name))
            return renamed.failure();
    } while (++number != start);
    return Naming::nonefree;
}
