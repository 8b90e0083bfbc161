/*
 * Builds shell command lines out of quoted pieces and runs them, so that a test gets back what a
 * program printed and how it ended. rungarvelin chains the directory change, the environment, an
 * optional faketime prefix and the arguments, and readcommand runs the line through popen.
 * Standard output arrives through the pipe, while standard error goes by way of a temporary file,
 * read once the command has ended.
 */
#include "support/programrun.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

std::string shellquote(const std::string &text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: a'b becomes 'a'\''b'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// Everything the command writes to its standard output, and its exit status.
std::string readcommand(const std::string &command, int &status) {
    std::string output;
    status = -1;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    status = pclose(pipe);
    return output;
}

} // namespace

std::string shelloutput(const std::string &command) {
    int status;
    return readcommand(command, status);
}

bool commandavailable(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

ProgramResult rungarvelin(const std::string &directory, const std::string &frozentime,
                          const std::vector<std::string> &arguments) {
    std::string command =
        "cd " + shellquote(directory) + " && GARVELIN_DRIVE_C=" + shellquote(directory) + " ";
    if (!frozentime.empty())
        command += "ASAN_OPTIONS=verify_asan_link_order=0 NO_FAKE_STAT=1 faketime -f " +
                   shellquote(frozentime) + " ";
    command += shellquote(GARVELIN_BINARY);
    for (const std::string &argument : arguments)
        command += " " + shellquote(argument);
    // Standard error goes to a file outside the tree, so that the tree holds what the run made.
    char errorsfile[] = "/tmp/garvelin-stderr-XXXXXX";
    int errorsfd = mkstemp(errorsfile);
    if (errorsfd >= 0)
        close(errorsfd);
    command += " </dev/null 2>" + shellquote(errorsfile);

    ProgramResult result;
    int status;
    result.output = readcommand(command, status);
    // WEXITSTATUS means something only after a normal exit; a failed popen or pclose, or a shell
    // ended by a signal, gives -1.
    result.exitcode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsfile, std::ios::binary);
    result.errors.assign(std::istreambuf_iterator<char>(errors), {});
    unlink(errorsfile);
    return result;
}
