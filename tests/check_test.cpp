// `garvelin --check` on the bundled example and on faulty configurations: the whole output,
// written out by hand, and the exit code; nothing on disk changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Every path below the directory, for telling that nothing changed.
std::string tree(const std::string &root) {
    std::string paths;
    // Only the paths are gathered, not contents, sizes or modes, so comparing two results tells
    // whether an entry appeared, vanished or was renamed, such as a directory, a log or a lock
    // file. A test takes the first result after its own setup and before the program starts, or
    // its own files would count as changes.
    for (const auto &entry : fs::recursive_directory_iterator(root))
        paths += entry.path().string() + "\n";
    return paths;
}

// The output with the point system's host directory written as R.
std::string withroot(std::string output, const std::string &root) {
    // The search starts from the front on every pass and the condition itself stores the position
    // found, so the loop ends when no occurrence is left. With the root /tmp/x the text
    // "/tmp/x/Files/Tick" becomes "R/Files/Tick". The root must not be empty: find would then
    // match at 0 on each pass and the loop would not end.
    for (std::size_t at; (at = output.find(root)) != std::string::npos;)
        output.replace(at, root.size(), "R");
    return output;
}

TEST(Check, BundledExampleCouldRun) {
    TempDir dir;
    // GARVELIN_SOURCE_DIR is a string literal that the compiler joins with the one after it.
    // Without the recursive option only the files directly in the example directory would be
    // copied, and the subdirectories that hold the inbound and the area list would be missing.
    fs::copy(GARVELIN_SOURCE_DIR "/examples/point", dir.path(), fs::copy_options::recursive);
    std::string before = tree(dir.path());
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 0);
    // The suffix for a path that is not there yet but could be made. INBOUND and FILEAREADESC come
    // with the example and are expected without it.
    const char *missing = ", does not exist, will be created";
    // The temporary directory's name is not known beforehand, so it is replaced before the
    // comparison. The first literal is wrapped in std::string because two plain character pointers
    // cannot be added; neighbouring literals without a plus are joined earlier, at compile time.
    // Keywords are filled up to 12 columns and followed by one blank, so a longer keyword would
    // shift every line written here.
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
                  "  LOGSTYLE     PLAIN\n"
                  "  SYSLOG       N\n"
                  "\n"
                  "A run could work.\n");
    // The directories reported as "will be created" must still be absent after the check, as must
    // the log file.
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
    // One sound area and one with an open quote: the first must still be listed in full, while the
    // second gives only a message with its own line number, counted in this file and not in
    // Garvelin.cfg.
    dir.write("FileEcho.cfg",
              "NODEDIFF \"Nodelist\" C:\\Files\\Nodediff C:\\Files\\ALLFILES.LST\r\n"
              "BROKEN \"No closing quote\r\n");
    // The file's content does not matter. Writing it brings the directory In into being, so
    // INBOUND is expected without the "does not exist" suffix.
    dir.write("In/README.TXT", "");
    std::string before = tree(dir.path());
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 1);
    const char *missing = ", does not exist, will be created";
    // The accepted password is shown only as "set", with its address completed by point 0: 2:280/1
    // becomes 2:280/1.0. The rejected 2:280 does not appear in that list, and neither password is
    // printed. Faults in directories stand beside the directory, with the line in brackets,
    // instead of in the first section.
    EXPECT_EQ(withroot(result.output, dir.path()),
              std::string("Garvelin v1.00: check of Garvelin.cfg, nothing is changed.\n"
                          "\n"
                          "Faults in Garvelin.cfg:\n"
                          "  line 3: Unknown keyword COLOUR: a run ends here.\n"
                          "  line 4: warning: Garvelin.cfg holds TIC passwords and every user "
                          "may read it (chmod o-r Garvelin.cfg).\n"
                          "  line 5: TICPASSWORD 2:280 is no address zone:net/node.point: a run "
                          "ends here.\n"
                          "\n"
                          "Directories:\n"
                          "  INBOUND      C:\\In\\ -> R/In\n"
                          "  UNKNOWNAREA  C:\\Files\\Pending\\ -> R/Files/Pending") +
                  missing +
                  "\n"
                  "  TICKDEST     C:\\Files\\Tick\\ -> R/Files/Tick" +
                  missing +
                  "\n"
                  "  BADTICKS     Q:\\Bad\\: drive Q: is not defined (line 6)\n"
                  "  DUPES        C:\\FileEcho.cfg\\ -> R/FileEcho.cfg, is not a directory "
                  "(line 7)\n"
                  "  MESSAGEBASE  C:\\Binkley\\NetMail\\ -> R/Binkley/NetMail" +
                  missing +
                  "\n"
                  "\n"
                  "Files:\n"
                  "  FILEAREADESC C:\\FileEcho.cfg -> R/FileEcho.cfg\n"
                  "  LOGFILE      C:\\Logs\\Garvelin.log, not used (LOG N)\n"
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
                  "  LOGSTYLE     PLAIN\n"
                  "  SYSLOG       N\n"
                  "\n"
                  "A run would fail.\n");
    EXPECT_EQ(tree(dir.path()), before);
}

// Without a configuration the output stops after the message and goes straight to the verdict: no
// section with default directories is shown. The text holds no host path, so it is compared
// without withroot.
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

// The part of the check's output from the line `from` up to the next empty line.
std::string section(const std::string &output, const std::string &from) {
    // The line end is part of the search, so a heading matches only where its line stops. A
    // heading that is missing gives an empty string, which fails the caller's comparison; substr
    // would throw if it were given npos as its start.
    std::size_t start = output.find(from + "\n");
    if (start == std::string::npos)
        return "";
    // The empty line is found at the line end of the section's last line, and the added 1 keeps
    // that line end. In "A:\n  x\n\nB" the pair is found at 6, so 7 characters are returned: "A:\n
    // x\n".
    return output.substr(start, output.find("\n\n", start) - start + 1);
}

// Values that a run reads without a word but would not take as meant: each problem once, with
// its line, in the order of the lines; the reader's message and its fault on one line.
TEST(Check, ValuesAndAreaLinesAreCheckedEachProblemOnce) {
    TempDir dir;
    // One problem on each of the first four lines, so the line number in a message tells which
    // value it is about. Only the empty password is marked as ending a run, yet the other three
    // also belong to a check that ends with exit code 1.
    dir.write("Garvelin.cfg", "HOLDMISSING abc\r\n"
                              "ADDRESS 2:280/foo\r\n"
                              "MAXNUMBER -5\r\n"
                              "TICPASSWORD 2:280/1 \"\"\r\n"
                              "FILEAREADESC C:\\Areas.cfg\r\n"
                              "LOG Y\r\n");
    dir.write("Areas.cfg", "NODEDIFF \"Nodelist\" C:\\Nd C:\\ALL.LST\r\n"
                           "N \"Only N\" C:\\N C:\\ALL.LST\r\n"
                           "nodediff \"Again\" C:\\Nd2 C:\\ALL.LST\r\n"
                           "GAMES \"Games\" C:\\Games C:\\ALL.LST\r\n"
                           "GAMESPC \"After GAMES\" C:\\GamesPc C:\\ALL.LST\r\n");
    ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(section(result.output, "Faults in Garvelin.cfg:"),
              "Faults in Garvelin.cfg:\n"
              "  line 1: HOLDMISSING abc is not a number.\n"
              "  line 2: ADDRESS 2:280/foo is no address zone:net/node.point.\n"
              "  line 3: MAXNUMBER -5 is not a number.\n"
              "  line 4: TICPASSWORD 2:280/1 has no password: a run ends here.\n");
    // Unlike in the tests above, the line end is part of this suffix, so the pieces below follow
    // it directly.
    const char *missing = ", does not exist, will be created\n";
    EXPECT_EQ(withroot(section(result.output, "Areas in C:\\Areas.cfg:"), dir.path()),
              std::string("Areas in C:\\Areas.cfg:\n"
                          "  NODEDIFF \"Nodelist\"\n"
                          "    directory  C:\\Nd\\ -> R/Nd") +
                  missing + "    list       C:\\ALL.LST -> R/ALL.LST" + missing +
                  "  N \"Only N\"\n"
                  "    directory  C:\\N\\ -> R/N" +
                  missing + "    list       C:\\ALL.LST -> R/ALL.LST" + missing +
                  "  line 2: warning: the ticks of area N go to area NODEDIFF of line 1, whose "
                  "name begins with it; list N before NODEDIFF.\n"
                  "  nodediff \"Again\"\n"
                  "    directory  C:\\Nd2\\ -> R/Nd2" +
                  missing + "    list       C:\\ALL.LST -> R/ALL.LST" + missing +
                  "  line 3: warning: area nodediff is listed before, on line 1; this line is "
                  "never used.\n"
                  "  GAMES \"Games\"\n"
                  "    directory  C:\\Games\\ -> R/Games" +
                  missing + "    list       C:\\ALL.LST -> R/ALL.LST" + missing +
                  "  GAMESPC \"After GAMES\"\n"
                  "    directory  C:\\GamesPc\\ -> R/GamesPc" +
                  missing + "    list       C:\\ALL.LST -> R/ALL.LST" + missing);
    EXPECT_NE(result.output.find("\nA run would fail.\n"), std::string::npos);
}

// Warnings alone leave the exit code 0 but never say that a run could work; a configuration with
// TIC passwords that only its owner may read gives no warning.
TEST(Check, WarningsAloneLetARunWorkButAreNotPassedOver) {
    // A row gives the permissions of Garvelin.cfg and what the check must make of them. The two
    // modes differ only in the read bit for others, the 4 in the last digit; 0640 still lets the
    // group read and gives no warning.
    struct Case {
        mode_t mode;
        int exitcode;
        const char *faults;
        const char *verdict;
    };
    const Case cases[] = {
        {0644, 0,
         "Faults in Garvelin.cfg:\n"
         "  line 2: warning: Garvelin.cfg holds TIC passwords and every user may read it (chmod "
         "o-r Garvelin.cfg).\n",
         "\nA run would work, but not as the warnings above say it is meant to.\n"},
        {0640, 0, "Faults in Garvelin.cfg:\n  none\n", "\nA run could work.\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("Garvelin.cfg", "FILEAREADESC C:\\Areas.cfg\r\n"
                                  "TICPASSWORD 2:280/1 Secret\r\n");
        dir.write("Areas.cfg", "NODEDIFF \"Nodelist\" C:\\Nd C:\\ALL.LST\r\n");
        // The mode is set after writing because a newly created file's mode depends on the umask.
        // If it cannot be set the test stops, since the rows would no longer differ.
        ASSERT_EQ(chmod(dir.host("Garvelin.cfg").c_str(), c.mode), 0);
        ProgramResult result = rungarvelin(dir.path(), "", {"--check"});
        // The mode is printed in decimal when a check fails: 420 stands for 0644 and 416 for 0640.
        EXPECT_EQ(result.exitcode, c.exitcode) << c.mode;
        EXPECT_EQ(section(result.output, "Faults in Garvelin.cfg:"), c.faults) << c.mode;
        EXPECT_TRUE(result.output.ends_with(c.verdict)) << result.output;
        EXPECT_EQ(result.output.find("Secret"), std::string::npos);
    }
}

// Directories the user cannot write break a run: an existing one is not writable, a missing one
// cannot be created where it would be, and the working directory takes the lock and the reports.
// As root the check runs as nobody (root may write everywhere).
TEST(Check, DirectoriesTheUserCannotWriteBreakARun) {
    TempDir dir;
    dir.write("Garvelin.cfg", "INBOUND C:\\In\r\n"
                              "FILEAREADESC C:\\Areas.cfg\r\n");
    dir.write("Areas.cfg", "NODEDIFF \"Nodelist\" C:\\Nd C:\\ALL.LST\r\n");
    dir.write("In/README.TXT", "");
    // The command is put together here so that setpriv can be placed between the variable and the
    // program. The assignment then belongs to setpriv, which hands its environment on to the
    // program it starts.
    std::string command =
        "cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) + " ";
    if (geteuid() == 0) {
        if (!commandavailable("setpriv"))
            GTEST_SKIP() << "setpriv is not installed";
        // The directory belongs to root here, so 0755 lets nobody enter and read it but not write
        // to it.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        command += "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    } else {
        // The empty string stands for the temporary directory itself. 0555 takes the write bit
        // from the owner too and leaves reading and entering, so the configuration can still be
        // found.
        for (const char *d : {"", "/In"})
            ASSERT_EQ(chmod((dir.path() + d).c_str(), 0555), 0);
    }
    // The output is returned as text only, so the shell prints the exit code as a last line of its
    // own, which the final check expects.
    command += shellquote(GARVELIN_BINARY) + " --check; echo \"exit $?\"";
    std::string output = withroot(shelloutput(command), dir.path());
    // Removing entries needs write permission on the directory that holds them, so the modes are
    // put back before the checks and before the temporary directory goes out of scope.
    for (const char *d : {"", "/In"})
        chmod((dir.path() + d).c_str(), 0755);
    // Only INBOUND is set in the configuration and shows a line number. The other directories are
    // defaults, with no line to point to.
    EXPECT_EQ(section(output, "Directories:"),
              "Directories:\n"
              "  INBOUND      C:\\In\\ -> R/In, is not writable (line 1)\n"
              "  UNKNOWNAREA  C:\\Files\\Pending\\ -> R/Files/Pending, cannot be created\n"
              "  TICKDEST     C:\\Files\\Tick\\ -> R/Files/Tick, cannot be created\n"
              "  BADTICKS     C:\\Files\\BadTick\\ -> R/Files/BadTick, cannot be created\n"
              "  DUPES        C:\\Files\\Dupes\\ -> R/Files/Dupes, cannot be created\n"
              "  MESSAGEBASE  C:\\Binkley\\NetMail\\ -> R/Binkley/NetMail, cannot be created\n");
    EXPECT_EQ(section(output, "Files:"), "Files:\n"
                                         "  FILEAREADESC C:\\Areas.cfg -> R/Areas.cfg\n"
                                         "  LOGFILE      C:\\Logs\\Garvelin.log, not used (LOG N)\n"
                                         "  The working directory is not writable.\n");
    EXPECT_NE(output.find("    directory  C:\\Nd\\ -> R/Nd, cannot be created (line 1)\n"
                          "    list       C:\\ALL.LST -> R/ALL.LST, cannot be created (line 1)\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(output.ends_with("\nA run would fail.\nexit 1\n")) << output;
}

} // namespace
