/*
 * Sets up a crashmail installation in a directory of its own, drives it through the shell and
 * reads back what it stored. The constructor writes the directories and the configuration file
 * that run later names on the command line. toss places a packet in the inbound and calls run,
 * after which messages reads the files of one area. Nothing is cached between calls, so messages
 * shows the disk as it is then.
 */
#include "support/crashmail.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "support/programrun.h"

namespace fs = std::filesystem;

namespace {

// Cuts a NUL-padded field out of `bytes`. The offset is checked first because substr throws past
// the end, so a file that is short or cannot be opened gives empty fields.
std::string cstring(const std::string &bytes, std::size_t offset, std::size_t room) {
    if (offset >= bytes.size())
        return "";
    std::string field = bytes.substr(offset, room);
    return field.substr(0, field.find('\0'));
}

} // namespace

// The fields lie at fixed offsets. A file of 100 bytes, for example, gives at most 28 bytes of
// subject and an empty text.
StoredMessage readstoredmessage(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {cstring(bytes, 0, 36), cstring(bytes, 36, 36), cstring(bytes, 72, 72),
            cstring(bytes, 190, std::string::npos)};
}

bool CrashmailSite::installed() {
    return commandavailable("crashmail");
}

CrashmailSite::CrashmailSite(const std::string &rootdirectory, const std::string &aka,
                             const std::string &echoarea, const std::string &inbound,
                             const std::string &extraprefs)
    : root(rootdirectory) {
    // The directories come first, because an ofstream does not create the one its file lies in.
    for (const char *d : {"inb", "outb", "tmp", "netmail", "echo", "bad"})
        fs::create_directories(path(d));
    auto quoted = [&](const std::string &relative) { return "\"" + path(relative) + "\""; };
    std::ofstream prefs(path("crashmail.prefs"));
    prefs << "SYSOP \"Sysop Name\"\n"
          << "LOGFILE " << quoted("crashmail.log") << "\n"
          << "LOGLEVEL 6\n"
          << "DUPEFILE " << quoted("dupes") << " 200\n"
          << "DUPEMODE BAD\n"
          << "DEFAULTZONE 2\n"
          << "INBOUND " << (inbound.empty() ? quoted("inb") : "\"" + inbound + "\"") << "\n"
          << "OUTBOUND " << quoted("outb") << "\n"
          << "TEMPDIR " << quoted("tmp") << "\n"
          << "CREATEPKTDIR " << quoted("tmp") << "\n"
          << "PACKETDIR " << quoted("tmp") << "\n"
          << "STATSFILE " << quoted("stats") << "\n"
          << "AKA " << aka << "\n"
          << "NETMAIL \"NETMAIL\" " << aka << " MSG " << quoted("netmail") << "\n"
          << "AREA \"BAD\" " << aka << " MSG " << quoted("bad") << "\n"
          << "AREA \"" << echoarea << "\" " << aka << " MSG " << quoted("echo") << "\n"
          << extraprefs;
}

std::string CrashmailSite::run(const std::string &commands, int &status) const {
    // `commands` reaches the shell unquoted, so that one string can hold several words.
    std::string command = "crashmail SETTINGS " + shellquote(path("crashmail.prefs")) + " " +
                          commands + " >" + shellquote(path("output")) + " 2>&1";
    // This is the wait status as system gives it: an exit code of 1 arrives as 256 on Linux.
    status = std::system(command.c_str());
    std::ifstream in(path("output"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string CrashmailSite::toss(const std::string &packet, const std::string &hexname) {
    // copy_file throws when the target exists, so a second toss under the same name needs the
    // first packet gone.
    fs::copy_file(packet, path("inb/" + hexname + ".pkt"));
    int status;
    return run("TOSS NOSECURITY", status);
}

std::vector<StoredMessage> CrashmailSite::messages(const std::string &area) const {
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(path(area)))
        if (entry.path().extension() == ".msg")
            files.push_back(entry.path());
    // Sorted by number, since by name 10.msg would come before 2.msg. stol throws for a name that
    // does not start with a number.
    std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
        return std::stol(a.stem().string()) < std::stol(b.stem().string());
    });
    std::vector<StoredMessage> found;
    for (const fs::path &file : files)
        found.push_back(readstoredmessage(file.string()));
    return found;
}
