// Garvelin: the tick file processor of a FidoNet point system.
#include <cstdio>

#include "check/check.h"
#include "driver/commandline.h"
#include "driver/driver.h"
#include "platform/clock.h"
#include "platform/memoryuse.h"
#include "platform/signals.h"
#include "platform/systemlog.h"
#include "platform/terminal.h"
#include "platform/workdir.h"

// Returns 0 after help or version, 2 for a usage error, and 1 when the preparation or a change of
// directory fails; otherwise the code comes from checkconfiguration() or garvelin().
int main(int argc, char **argv) {
    givebacklargeblocks();
    // Has to come before files are opened: a new file takes the lowest free descriptor, so with
    // standard error closed it could receive the messages meant for the terminal.
    if (!preparestandardprocess()) {
        std::fputs("garvelin: Cannot open /dev/null for a closed standard descriptor.\n", stderr);
        return 1;
    }
    CommandLine command = parsecommandline(argc, argv);
    switch (command.action) {
    case Action::help:
        std::fputs(USAGE, stdout);
        return 0;
    case Action::version:
        std::puts("Garvelin v1.00");
        return 0;
    case Action::usageerror:
        std::fprintf(stderr, "garvelin: %s\n\n%s", command.error.c_str(), USAGE);
        return 2;
    case Action::run:
    case Action::check:
        break;
    }
    // Entered in the order given, before either a check or a run; the first failure ends the
    // program.
    for (const std::string &directory : command.directories) {
        Result<void> entered = enterdirectory(directory);
        if (!entered) {
            std::fprintf(stderr, "garvelin: cannot change to directory '%s': %s\n",
                         directory.c_str(), entered.failure().reason.c_str());
            return 1;
        }
    }
    // A check returns before the terminal and the system log are opened.
    if (command.action == Action::check) {
        int code = checkconfiguration();
        if (code == 1)
            std::fputs("garvelin: A run would fail.\n", stderr);
        return code;
    }
    SystemClock clock;
    auto terminal = openterminal();
    auto systemlog = opensystemlog();
    return garvelin(clock, *terminal, *systemlog, command.dryrun);
}
