/*
 * Turns the arguments into a CommandLine value in one pass. Directories and the dry-run flag go
 * straight into the result, while the other flags are ranked after the loop, so their order on the
 * line does not matter. The first faulty argument ends the pass, even when help was asked for
 * before it.
 */
#include "driver/commandline.h"

#include <string_view>

const char USAGE[] =
    "Garvelin v1.00  FidoNet tick file processor\n"
    "\n"
    "Usage: garvelin [-C DIR] [--check | --dry-run]\n"
    "       garvelin -h | --help | --version\n"
    "\n"
    "Run in the directory that holds Garvelin.cfg, it processes the tick files\n"
    "of the pending and inbound directories named there and ends.\n"
    "\n"
    "  -C DIR      work in DIR instead of the current directory\n"
    "  --check     check Garvelin.cfg and the file-area list, change nothing\n"
    "  --dry-run   show what a run would do, change nothing on disk\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "DOS drive letters in the configuration are mapped to host directories by\n"
    "environment variables: GARVELIN_DRIVE_C=/srv/fido makes C:\\ that directory.\n"
    "\n"
    "Exit codes: 0 after a normal run (or when the disk is too full to start),\n"
    "            1 after a fatal error (also when DIR cannot be entered),\n"
    "            2 after a usage error,\n"
    "            128+N when signal N (SIGINT, SIGTERM, SIGHUP) stopped the run.\n"
    "See garvelin(1) and garvelin.cfg(5).\n";

namespace {

// Starts from a new value, so directories and flags gathered before the fault are not passed on.
CommandLine usageerror(std::string error) {
    CommandLine wrong;
    wrong.action = Action::usageerror;
    wrong.error = std::move(error);
    return wrong;
}

} // namespace

CommandLine parsecommandline(int argc, const char *const *argv) {
    CommandLine command;
    bool help = false, version = false, check = false;
    for (int i = 1; i < argc; ++i) {
        // Options match as whole words: "-Cdir" is an unknown option, and a lone "-" is an
        // unexpected argument.
        std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == "--check")
            check = true;
        else if (argument == "--dry-run")
            command.dryrun = true;
        else if (argument == "-C") {
            // The next argument is taken as the directory whatever it looks like, so "-C --check"
            // names a directory "--check".
            if (++i == argc)
                return usageerror("option -C needs a directory");
            command.directories.emplace_back(argv[i]);
        } else if (argument.size() > 1 && argument[0] == '-')
            return usageerror("unknown option '" + std::string(argument) + "'");
        else
            return usageerror("unexpected argument '" + std::string(argument) + "'");
    }
    // Help wins over version, and version over check; dryrun stays set beside whichever action is
    // chosen.
    if (help)
        command.action = Action::help;
    else if (version)
        command.action = Action::version;
    else if (check)
        command.action = Action::check;
    return command;
}
