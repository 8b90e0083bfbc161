#include "announce/numbering.h"

#include <algorithm>
#include <vector>

#include "platform/dosfs.h"

long freenumber(Disk &disk, const NumberedName &name, long from, long limit) {
    std::vector<long> present = dosnumberednames(disk, name.before, name.after);
    auto next = present.begin();
    for (long n = from;;) {
        while (next != present.end() && *next < n)
            ++next;
        bool taken = next != present.end() && *next == n;
        long looked = n++;
        if (n >= limit)
            return 0;
        if (!taken)
            return looked;
    }
}

Result<long> renametofree(Disk &disk, const std::string &temporary, const NumberedName &name,
                          long limit, long from) {
    // `from` was found free (or is 1): it is tried first, and a taken name gives way to the next
    // free one. A number that reaches the limit after its look is never used.
    for (long n = from + 1 < limit ? from : 0; n != 0; n = freenumber(disk, name, n + 1, limit)) {
        Result<void> renamed = dosrenamenoreplace(disk, temporary, name(n));
        if (renamed)
            return n;
        if (!dosexists(disk, name(n)))
            return renamed.failure();
    }
    return 0L;
}

long numberabovehighest(Disk &disk, const NumberedName &name, long first, long last) {
    long next = std::max(first, doshighestnumber(disk, name.before, name.after) + 1);
    return next <= last ? next : 0;
}

Result<long> renameupwards(Disk &disk, const std::string &temporary, const NumberedName &name,
                           long from, long last) {
    for (long n = from; n <= last; ++n) {
        Result<void> renamed = dosrenametofreename(disk, temporary, name(n));
        if (renamed)
            return n;
        if (!dosexists(disk, name(n)))
            return renamed.failure();
    }
    return 0L;
}
