/*
 * Builds a small point system in a temporary directory and lists what lies in its directories. The
 * constructor writes the settings and the area list with DOS line ends and makes three
 * directories, so they are in place before tick and file add input and run starts the program.
 * listing joins a directory's names into one string that a test can compare.
 */
#include "support/pointsystem.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string COMMON_SETTINGS = std::string("SYSOP \"Ann Example\"\n"
                                                "ORIGIN \"Example Point\"\n") +
                                    POINT_PATHS +
                                    "LOG Y\n"
                                    "LOGFILE C:\\Garvelin.log\n"
                                    "ANNOUNCEPERAREA N\n";

const char AREAS[] =
    "; the areas of the test system\n"
    "NODEDIFF \"Nodelist differences\" C:\\Files\\Nodediff C:\\Files\\ALLFILES.LST\n"
    "FIDONEWS \"The FidoNews\" C:\\Files\\FidoNews\\ C:\\Files\\ALLFILES.LST\n"
    "FILE_ID \"Local files\" C:\\Files\\Local C:\\Files\\LOCAL.LST\n";

} // namespace

PointSystem::PointSystem(const std::string &extrasettings) {
    dir.write("Garvelin.cfg", crlf(COMMON_SETTINGS + extrasettings));
    dir.write("FileEcho.cfg", crlf(AREAS));
    // Other directories named in the settings, such as C:\Tick and C:\Bad, are not made here.
    for (const char *directory : {"In", "Pending", "Mail"})
        fs::create_directories(dir.host(directory));
}

void PointSystem::tick(const std::string &relative, const std::string &lines) const {
    dir.write(relative, crlf(lines));
}

void PointSystem::file(const std::string &relative, const std::string &bytes) const {
    dir.write(relative, bytes);
    // tm counts years from 1900 and months from 0, so 96 and 9 mean October 1996. A tm_isdst of -1
    // lets mktime work out summer time.
    std::tm date{};
    date.tm_year = 96;
    date.tm_mon = 9;
    date.tm_mday = 5;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&date);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, dir.host(relative).c_str(), times, 0);
}

std::string listing(const TempDir &dir, const std::string &relative) {
    std::vector<std::string> names;
    // With an error code, a missing directory yields no entries instead of an exception. The names
    // are sorted because directory order is unspecified.
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(dir.host(relative), error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}
