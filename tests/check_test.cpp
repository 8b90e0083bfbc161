// `garvelin --check` on the bundled example and on faulty configurations: the whole output,
// written out by hand, and the exit code; nothing on disk changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Every path below the directory, for telling that nothing changed.
std::string tree(const std::string &root) {
    std::string paths;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        paths += entry.path().string() + "\n";
    return paths;
}

// The output with the point system's host directory written as R.
std::string withroot(std::string output, const std::string &root) {
    for (std::size_t at; (at = output.find(root)) != std::string::npos;)
        output.replace(at, root.size(), "R");
    return output;
}

TEST(Check, BundledExampleCouldRun) {
    TempDir dir;
    fs::copy(GARVELIN_SOURCE_DIR "/examples/point", dir.path(), fs::copy_options::recursive);
    std::string before = tree(dir.path());
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 0);
    const char *missing = ", does not exist, will be created";
    EXPECT_EQ(withroot(result.output, dir.path()),
              std::string("Garvelin v1.00: check of Garvelin.cfg, nothing is changed.\n"
                          "\n"
                          "Faults in Garvelin.cfg:\n"
                          "  none\n"
                          "\n"
                          "Directories:\n"
                          "  INBOUND      C:\\Mail\\Inbound\\ -> R/Mail/Inbound\n"
                          "  UNKNOWNAREA  C:\\Files\\Pending\\ -> R/Files/Pending") +
                  missing +
                  "\n"
                  "  TICKDEST     C:\\Files\\Tick\\ -> R/Files/Tick" +
                  missing +
                  "\n"
                  "  BADTICKS     C:\\Files\\BadTick\\ -> R/Files/BadTick" +
                  missing +
                  "\n"
                  "  DUPES        C:\\Files\\Dupes\\ -> R/Files/Dupes" +
                  missing +
                  "\n"
                  "  MESSAGEBASE  C:\\Mail\\NetMail\\ -> R/Mail/NetMail" +
                  missing +
                  "\n"
                  "\n"
                  "Files:\n"
                  "  FILEAREADESC C:\\Garvelin\\FileEcho.cfg -> R/Garvelin/FileEcho.cfg\n"
                  "  LOGFILE      C:\\Logs\\Garvelin.log -> R/Logs/Garvelin.log" +
                  missing +
                  "\n"
                  "\n"
                  "Areas in C:\\Garvelin\\FileEcho.cfg:\n"
                  "  NODEDIFF \"Weekly nodelist differences\"\n"
                  "    directory  C:\\Files\\Nodediff\\ -> R/Files/Nodediff" +
                  missing +
                  "\n"
                  "    list       C:\\Files\\ALLFILES.LST -> R/Files/ALLFILES.LST" +
                  missing +
                  "\n"
                  "  FIDONEWS \"FidoNews, the weekly newsletter\"\n"
                  "    directory  C:\\Files\\FidoNews\\ -> R/Files/FidoNews" +
                  missing +
                  "\n"
                  "    list       C:\\Files\\ALLFILES.LST -> R/Files/ALLFILES.LST" +
                  missing +
                  "\n"
                  "  FILE_ID \"Files that came with a listing\"\n"
                  "    directory  C:\\Files\\Local\\ -> R/Files/Local" +
                  missing +
                  "\n"
                  "    list       C:\\Files\\LOCAL.LST -> R/Files/LOCAL.LST" +
                  missing +
                  "\n"
                  "\n"
                  "Checks of arriving ticks:\n"
                  "  CHECKCRC     N\n"
                  "  TICPASSWORD  none\n"
                  "  HOLDMISSING  0\n"
                  "  REPLACES     N\n"
                  "  LDESC        N\n"
                  "\n"
                  "Logs:\n"
                  "  LOGSTYLE     SPEC\n"
                  "  SYSLOG       N\n"
                  "\n"
                  "A run could work.\n");
    EXPECT_EQ(tree(dir.path()), before);
}

TEST(Check, FaultyConfigurationShowsEveryFault) {
    TempDir dir;
    dir.write("Garvelin.cfg", "; a faulty configuration\r\n"
                              "INBOUND C:\\In\r\n"
                              "COLOUR blue\r\n"
                              "TICPASSWORD 2:280/1 Secret\r\n"
                              "TICPASSWORD 2:280 Hidden\r\n"
                              "BADTICKS Q:\\Bad\r\n"
                              "DUPES C:\\FileEcho.cfg\r\n"
                              "FILEAREADESC C:\\FileEcho.cfg\r\n"
                              "CHECKCRC Y\r\n"
                              "HOLDMISSING 12\r\n");
    dir.write("FileEcho.cfg",
              "NODEDIFF \"Nodelist\" C:\\Files\\Nodediff C:\\Files\\ALLFILES.LST\r\n"
              "BROKEN \"No closing quote\r\n");
    dir.write("In/README.TXT", "");
    std::string before = tree(dir.path());
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 1);
    const char *missing = ", does not exist, will be created";
    EXPECT_EQ(withroot(result.output, dir.path()),
              std::string("Garvelin v1.00: check of Garvelin.cfg, nothing is changed.\n"
                          "\n"
                          "Faults in Garvelin.cfg:\n"
                          "  line 3: Unknown keyword COLOUR\n"
                          "  line 3: faulty line, a run ends here\n"
                          "  line 5: TICPASSWORD 2:280 is no address zone:net/node.point.\n"
                          "  line 5: faulty line, a run ends here\n"
                          "\n"
                          "Directories:\n"
                          "  INBOUND      C:\\In\\ -> R/In\n"
                          "  UNKNOWNAREA  C:\\Files\\Pending\\ -> R/Files/Pending") +
                  missing +
                  "\n"
                  "  TICKDEST     C:\\Files\\Tick\\ -> R/Files/Tick" +
                  missing +
                  "\n"
                  "  BADTICKS     Q:\\Bad\\: drive Q: is not defined\n"
                  "  DUPES        C:\\FileEcho.cfg\\ -> R/FileEcho.cfg, is not a directory\n"
                  "  MESSAGEBASE  C:\\Binkley\\NetMail\\ -> R/Binkley/NetMail" +
                  missing +
                  "\n"
                  "\n"
                  "Files:\n"
                  "  FILEAREADESC C:\\FileEcho.cfg -> R/FileEcho.cfg\n"
                  "  LOGFILE      C:\\Logs\\Garvelin.log -> R/Logs/Garvelin.log" +
                  missing +
                  "\n"
                  "\n"
                  "Areas in C:\\FileEcho.cfg:\n"
                  "  NODEDIFF \"Nodelist\"\n"
                  "    directory  C:\\Files\\Nodediff\\ -> R/Files/Nodediff" +
                  missing +
                  "\n"
                  "    list       C:\\Files\\ALLFILES.LST -> R/Files/ALLFILES.LST" +
                  missing +
                  "\n"
                  "  line 2: faulty line, area BROKEN is treated as unknown\n"
                  "\n"
                  "Checks of arriving ticks:\n"
                  "  CHECKCRC     Y\n"
                  "  TICPASSWORD  2:280/1.0 set\n"
                  "  HOLDMISSING  12\n"
                  "  REPLACES     N\n"
                  "  LDESC        N\n"
                  "\n"
                  "Logs:\n"
                  "  LOGSTYLE     SPEC\n"
                  "  SYSLOG       N\n"
                  "\n"
                  "A run would fail.\n");
    EXPECT_EQ(tree(dir.path()), before);
}

TEST(Check, MissingConfiguration) {
    TempDir dir;
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(result.output, "Garvelin v1.00: check of Garvelin.cfg, nothing is changed.\n"
                             "\n"
                             "Cannot find or open file Garvelin.cfg.\n"
                             "\n"
                             "A run would fail.\n");
}

} // namespace
