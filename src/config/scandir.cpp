#include "config/scandir.h"

#include "console/console.h"
#include "platform/dosfs.h"
#include "platform/format.h"

void scandir(Run &run, const std::string &DIRNAME) {
    std::string prefix;
    for (std::size_t p = 0; p + 1 < DIRNAME.size(); ++p) {
        prefix += DIRNAME[p];
        char next = DIRNAME[p + 1];
        if (next != '\\' && next != '/')
            continue;
        if (dosdirexists(prefix))
            continue;
        if (dosmkdir(prefix))
            printactivity(run, format("\nDirectory %s created.", prefix.c_str()));
        else
            printactivity(run, format("\nUnable to create directory %s.", prefix.c_str()));
    }
}
