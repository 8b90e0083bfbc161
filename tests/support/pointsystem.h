#pragma once
// A small point system on disk for whole-run tests: Garvelin.cfg, a file-area list and the
// pending and inbound directories, with drive C mapped to its root.
#include <string>

#include "support/crlf.h"
#include "support/programrun.h"
#include "support/tempdir.h"

// The clock of every whole run: 22 December 2026, 10:11:12.
inline constexpr const char *FROZEN_TIME = "2026-12-22 10:11:12";
inline constexpr const char *DATE_LINE = "\nDate: 22-Dec-26 Time: 10:11:12";

// The address, directories and file-area list of a point system with drive C at its root (the
// inbound C:\In, the message base C:\Mail, ...), tick files kept in C:\Tick.
inline constexpr const char *POINT_PATHS = "ADDRESS 2:280/1234.5\n"
                                           "INBOUND C:\\In\n"
                                           "UNKNOWNAREA C:\\Pending\n"
                                           "TICKDEST C:\\Tick\n"
                                           "BADTICKS C:\\Bad\n"
                                           "DUPES C:\\Dupes\n"
                                           "MESSAGEBASE C:\\Mail\n"
                                           "FILEAREADESC C:\\FileEcho.cfg\n"
                                           "DELETETICK N\n";

class PointSystem {
  public:
    // `extrasettings` are configuration lines added after the common ones (the last one wins).
    explicit PointSystem(const std::string &extrasettings = "");

    // Writes a tick file with CR LF line ends from lines separated by "\n".
    void tick(const std::string &relative, const std::string &lines) const;
    // Writes a file dated 5 October 1996, 12:00 local time.
    void file(const std::string &relative, const std::string &bytes) const;
    ProgramResult run() const { return rungarvelin(dir.path(), FROZEN_TIME); }

    TempDir dir;
};

// The file's names in a directory, sorted, "" when it is empty or missing.
std::string listing(const TempDir &dir, const std::string &relative);
