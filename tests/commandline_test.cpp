/*
 * Checks the command line at two levels. The first test calls parsecommandline directly and
 * compares the action, the directories, the error text and the dry-run flag for a table of
 * argument lists. The second starts the built program through a shell for each row and compares
 * exit code, standard output and standard error, which are caught in separate files. It also looks
 * for the lock file, whose place shows in which directory a run really took place. Both levels
 * depend on the same wording of the error messages, so a changed message must be changed in both
 * tables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "driver/commandline.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace {

// The program test compares this text byte for byte: on standard output for --help and -h, and on
// standard error below the message of a usage error.
const char EXPECTED_USAGE[] =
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

// The expected result of one argument list. The flag stands last and has a default, so rows
// without --dry-run can leave it out.
struct ParseCase {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> directories;
    std::string error;
    bool dryrun = false;
};

TEST(CommandLine, Parsing) {
    const std::vector<ParseCase> cases = {
        {{}, Action::run, {}, ""},
        {{"--check"}, Action::check, {}, ""},
        {{"-C", "/srv/fido"}, Action::run, {"/srv/fido"}, ""},
        {{"-C", "a", "--check", "-C", "b"}, Action::check, {"a", "b"}, ""},
        {{"--dry-run"}, Action::run, {}, "", true},
        {{"--dry-run", "-C", "a"}, Action::run, {"a"}, "", true},
        // A check changes nothing anyway.
        {{"--dry-run", "--check"}, Action::check, {}, "", true},
        {{"--dry-run", "--help"}, Action::help, {}, "", true},
        {{"--dry"}, Action::usageerror, {}, "unknown option '--dry'"},
        // The word after -C is always the directory.
        {{"-C", "--help"}, Action::run, {"--help"}, ""},
        {{"-h"}, Action::help, {}, ""},
        {{"--help"}, Action::help, {}, ""},
        {{"--version"}, Action::version, {}, ""},
        // Help before version before check, whatever their order.
        {{"--version", "-h"}, Action::help, {}, ""},
        {{"--check", "--version"}, Action::version, {}, ""},
        {{"-C", "x", "--help"}, Action::help, {"x"}, ""},
        // Any wrong word is a usage error, also next to --help.
        {{"-C"}, Action::usageerror, {}, "option -C needs a directory"},
        {{"--help", "-x"}, Action::usageerror, {}, "unknown option '-x'"},
        {{"-Cdir"}, Action::usageerror, {}, "unknown option '-Cdir'"},
        {{"--"}, Action::usageerror, {}, "unknown option '--'"},
        {{"--Help"}, Action::usageerror, {}, "unknown option '--Help'"},
        {{"run"}, Action::usageerror, {}, "unexpected argument 'run'"},
        {{"-"}, Action::usageerror, {}, "unexpected argument '-'"},
    };
    for (const ParseCase &c : cases) {
        // The first entry is the program's own name, as main receives it. The pointers borrow from
        // the strings in the row, which outlive the call. No null pointer closes the array, so its
        // length is passed along as the count.
        std::vector<const char *> argv = {"garvelin"};
        for (const std::string &argument : c.arguments)
            argv.push_back(argument.c_str());
        CommandLine command = parsecommandline(static_cast<int>(argv.size()), argv.data());
        std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(command.action, c.action) << shown;
        // The directories must come in the order given, since each one is entered from the one
        // before: -C a --check -C b gives a, then b.
        EXPECT_EQ(command.directories, c.directories) << shown;
        EXPECT_EQ(command.error, c.error) << shown;
        EXPECT_EQ(command.dryrun, c.dryrun) << shown;
    }
}

// The exit code stays -1 for a command that did not end normally, a value no row expects.
struct Outcome {
    int exitcode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs the program in `directory` and keeps its two output streams apart.
Outcome rungarvelinin(const std::string &directory, const std::vector<std::string> &arguments) {
    // The two streams go to a directory of their own, so the files that catch them do not appear
    // in the directory under test.
    TempDir streams;
    std::string command = "cd " + shellquote(directory) + " && " + shellquote(GARVELIN_BINARY);
    for (const std::string &argument : arguments)
        command += " " + shellquote(argument);
    // With its input taken from /dev/null the program cannot wait for a key. The redirections
    // belong to the program alone, not to the cd before it.
    command +=
        " </dev/null >" + shellquote(streams.host("out")) + " 2>" + shellquote(streams.host("err"));
    Outcome outcome;
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself; on Linux an exit with 2 comes
    // back as 512 and has to be unpacked.
    outcome.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = streams.read("out");
    outcome.errors = streams.read("err");
    return outcome;
}

struct ProgramCase {
    std::vector<std::string> arguments;
    int exitcode;
    std::string output;
    std::string errors;
    std::string rundirectory; // where a run took place (its lock file is there), "" for none
};

TEST(CommandLine, Program) {
    const std::string usage = EXPECTED_USAGE;
    // The same failure is reported twice in different words: this text goes to standard output and
    // the next one to standard error.
    const std::string noconfig =
        "\nCannot find or open file Garvelin.cfg.\nExit with DOS-errorlevel 1.\n";
    // A stop with exit code 1 says why on standard error, for cron and systemd.
    const std::string whynot =
        "garvelin: Cannot find or open file Garvelin.cfg: No such file or directory.\n";
    // Help, version, usage errors and a directory that cannot be entered all end before a run
    // starts, so they expect no lock file. In the last row inner is looked up from within point,
    // giving point/inner.
    const std::vector<ProgramCase> cases = {
        {{"--help"}, 0, usage, "", ""},
        {{"-h"}, 0, usage, "", ""},
        {{"--version"}, 0, "Garvelin v1.00\n", "", ""},
        {{"--bogus"}, 2, "", "garvelin: unknown option '--bogus'\n\n" + usage, ""},
        {{"extra"}, 2, "", "garvelin: unexpected argument 'extra'\n\n" + usage, ""},
        {{"-C"}, 2, "", "garvelin: option -C needs a directory\n\n" + usage, ""},
        {{"-C", "missing"},
         1,
         "",
         "garvelin: cannot change to directory 'missing': No such file or directory\n",
         ""},
        {{"-C", "point", "-C", "missing"},
         1,
         "",
         "garvelin: cannot change to directory 'missing': No such file or directory\n",
         ""},
        {{}, 1, noconfig, whynot, "."},
        // A run in the directory named: its configuration is looked for there.
        {{"-C", "point"}, 1, noconfig, whynot, "point"},
        {{"-C", "point", "-C", "inner"}, 1, noconfig, whynot, "point/inner"},
    };
    for (const ProgramCase &c : cases) {
        // Each row gets a fresh directory, as a lock file left by an earlier row would be taken
        // for its own. No Garvelin.cfg is written, so every row that starts a run ends with exit
        // code 1.
        TempDir dir;
        std::filesystem::create_directories(dir.host("point/inner"));
        Outcome outcome = rungarvelinin(dir.path(), c.arguments);
        std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.exitcode, c.exitcode) << shown;
        EXPECT_EQ(outcome.output, c.output) << shown;
        EXPECT_EQ(outcome.errors, c.errors) << shown;
        // All three places are checked in each row, so a lock file in the wrong directory is
        // noticed too. An empty rundirectory equals none of them, which means the file must be
        // absent everywhere.
        for (std::string place : {".", "point", "point/inner"})
            EXPECT_EQ(dir.exists(place + "/Garvelin.lck"), place == c.rundirectory)
                << shown << " " << place;
    }
}

} // namespace
