#include "announce/numbering.h"

#include "platform/dosfs.h"

long freenumber(const std::function<std::string(long)> &name, long from, long limit) {
    for (long n = from;;) {
        bool present = dospresent(name(n));
        long looked = n++;
        if (n >= limit)
            return 0;
        if (!present)
            return looked;
    }
}

long renametofree(const std::string &temporary, const std::function<std::string(long)> &name,
                  long limit) {
    for (long n = freenumber(name, 1, limit); n != 0; n = freenumber(name, n + 1, limit)) {
        if (dosrenamenoreplace(temporary, name(n)))
            return n;
        if (!dosexists(name(n)))
            return -1;
    }
    return 0;
}
