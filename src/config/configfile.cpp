#include "config/configfile.h"

#include <cstdlib>

#include "config/directoryend.h"
#include "config/scandir.h"
#include "console/console.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "run/run.h"

namespace {

const char *const KEYWORDS[] = {
    "",
    "SYSOP",
    "ADDRESS",
    "ORIGIN",
    "INBOUND",
    "LOG",
    "LOGFILE",
    "ANNOUNCEFILES",
    "DELETETICK",
    "TICKDEST",
    "BADTICKS",
    "FILEAREADESC",
    "UNKNOWNAREA",
    "MAXNUMBER",
    "DUPES",
    "MESSAGEBASE",
    "ANNOUNCEPERAREA",
    "PAUSE",
    "PKT",
    "PKTAREA",
    "FILE_ID",
    "PKTNAME",
};
constexpr int LAST_KEYWORD = PKTNAME;

const int DIRECTORY_SETTINGS[] = {DUPES, INBOUND, TICKDEST, BADTICKS, UNKNOWNAREA, MESSAGEBASE};

bool isdirectorysetting(int slot) {
    for (int directory : DIRECTORY_SETTINGS)
        if (directory == slot)
            return true;
    return false;
}

// A directory setting as every path is built from it: a DOS-style text (its one trailing
// backslash already removed) gets a backslash, a Linux-style text ends in "/".
std::string completeddirectory(const std::string &value) {
    if (linuxstyle(value) && value.back() == '/')
        return value;
    return value + directoryseparator(value);
}

// The keyword's value once the line has been parsed up to it.
enum class Parsed { stored, ignored, faulty };

} // namespace

int validkeyword(const std::string &KEY) {
    for (int slot = 1; slot <= LAST_KEYWORD; ++slot)
        if (equalsignorecase(KEY, KEYWORDS[slot]))
            return slot;
    return 0;
}

std::size_t checklineconfig(Run &run, std::size_t COUNTER, std::size_t length) {
    if (COUNTER + 1 < length)
        return COUNTER + 1;
    printactivity(run, "\nError in configfile, unknown keyword!");
    return 0;
}

int readkeywords(Run &run, const std::string &CONFIGLINE) {
    const std::string &line = CONFIGLINE;
    const std::size_t length = line.size();
    std::size_t position = 0;
    auto advance = [&]() {
        position = checklineconfig(run, position, length);
        return position != 0;
    };
    if (length == 0)
        return 0;

    while (line[position] == ' ')
        if (!advance())
            return 1;
    if (line[position] == ';' || line[position] == '\n')
        return 0;

    std::string keyword;
    while (line[position] != ' ') {
        if (keyword.size() < KEYWORD_ROOM)
            keyword += line[position];
        if (!advance())
            return 1;
        if (line[position] == ';')
            return 1;
    }

    int KY = validkeyword(keyword);
    if (KY == 0) {
        printactivity(run, format("\nUnknown keyword %-50s", keyword.c_str()));
        return 1;
    }

    while (line[position] == ' ')
        if (!advance())
            return 1;

    std::string value;
    if (line[position] == '"') {
        if (!advance())
            return 1;
        while (line[position] != '"') {
            value += line[position];
            if (!advance())
                return 1;
        }
    } else {
        while (line[position] != ' ' && line[position] != '\n' && line[position] != ';') {
            value += line[position];
            if (!advance())
                return 0; // the value ran into the end of the text: not stored
        }
    }

    // A directory value needs room for the backslash that is appended after reading.
    bool toolong = value.size() > VALUE_ROOM;
    if (!value.empty() && value.back() == '\\')
        value.pop_back();
    if (isdirectorysetting(KY) && completeddirectory(value).size() > VALUE_ROOM)
        toolong = true;
    if (toolong) {
        printactivity(run,
                      format("\nSize of value for keyword <%s> over 80 bytes!", keyword.c_str()));
        return 1;
    }

    run.settings.DEFAULT[KY].NAME = value;
    return 0;
}

std::int64_t textnumber(const std::string &text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

void deriveaddress(Run &run, const std::string &address) {
    auto part = [](const std::string &text) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(textnumber(text) & 0xFFFF));
    };
    std::size_t colon = address.find(':');
    std::string zone = address.substr(0, colon);
    std::string net, node, point;
    if (colon != std::string::npos) {
        std::size_t slash = address.find('/', colon + 1);
        net = address.substr(colon + 1, slash == std::string::npos ? slash : slash - colon - 1);
        if (slash != std::string::npos) {
            std::size_t dot = address.find('.', slash + 1);
            node = address.substr(slash + 1, dot == std::string::npos ? dot : dot - slash - 1);
            if (dot != std::string::npos)
                point = address.substr(dot + 1);
        }
    }
    Settings &settings = run.settings;
    settings.ZONE = part(zone);
    settings.NET = part(net);
    settings.NODE = part(node);
    if (!point.empty())
        settings.POINT = part(point);
}

void readconfigfile(Run &run) {
    TextReader config;
    if (!config.open("Garvelin.cfg")) {
        printactivity(run, "\nCannot find or open file Garvelin.cfg.");
        printactivity(run, "\nExit with DOS-errorlevel 1.");
        cleanup(run, 1);
    }
    printactivity(run, "\nReading Garvelin configuration file.");

    int LINENUMBER = 0;
    std::string line;
    while (config.getline(line, CONFIG_LINE_ROOM)) {
        ++LINENUMBER;
        if (line[0] == ';' || line[0] == '\n')
            continue;
        if (readkeywords(run, line) != 0) {
            printactivity(run, format("\nError Linenumber %d", LINENUMBER));
            config.close();
            cleanup(run, 1);
        }
    }

    for (int slot : DIRECTORY_SETTINGS)
        run.settings.DEFAULT[slot].NAME = completeddirectory(run.setting(slot));
    scandir(run, run.setting(MESSAGEBASE));
    scandir(run, run.setting(LOGFILE));
    config.close();

    deriveaddress(run, run.setting(ADDRESS));
    run.settings.MAXMSG = textnumber(run.setting(MAXNUMBER));
    if (run.settings.MAXMSG == 0)
        run.settings.MAXMSG = 20;
    if (run.settings.MAXMSG < 1)
        run.settings.MAXMSG = 1; // a limit below 1 works as 1
}
