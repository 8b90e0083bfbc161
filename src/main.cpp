// Garvelin: the tick file processor of a FidoNet point system.
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "run/driver.h"

namespace {

const char USAGE[] =
    "Garvelin v1.00  FidoNet tick file processor\n"
    "\n"
    "Usage: garvelin [--help | --version]\n"
    "\n"
    "Run it in the directory that holds Garvelin.cfg; it processes the tick\n"
    "files of the pending and inbound directories named there and ends.\n"
    "DOS drive letters in the configuration are mapped to host directories by\n"
    "environment variables: GARVELIN_DRIVE_C=/srv/fido makes C:\\ that directory.\n"
    "\n"
    "Exit codes: 0 after a normal run (or when the disk is too full to start),\n"
    "            1 after a fatal error.\n";

} // namespace

int main(int argc, char **argv) {
    if (!preparestandardprocess())
        return 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Garvelin v1.00");
            return 0;
        }
    }
    SystemClock clock;
    auto terminal = openterminal();
    return garvelin(clock, *terminal);
}
