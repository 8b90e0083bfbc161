#include "config/configfile.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "config/directoryend.h"
#include "config/scandir.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"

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
    "CHECKCRC",
    "TICPASSWORD",
    "HOLDMISSING",
    "REPLACES",
    "LDESC",
    "LOGSTYLE",
    "SYSLOG",
    "SYNC",
    "DIZ",
    "LONGNAMES",
    "ROUNDS",
};
constexpr int LAST_KEYWORD = ROUNDS;

const int DIRECTORY_SETTINGS[] = {DUPES, INBOUND, TICKDEST, BADTICKS, UNKNOWNAREA, MESSAGEBASE};

bool isdirectorysetting(int slot) {
    for (int directory : DIRECTORY_SETTINGS)
        if (directory == slot)
            return true;
    return false;
}

// The settings whose built-in defaults are paths on drive C:.
const int PATH_SETTINGS[] = {INBOUND, TICKDEST,    BADTICKS, UNKNOWNAREA,
                             DUPES,   MESSAGEBASE, LOGFILE,  FILEAREADESC};

// A DOS default "C:\Files\Tick" as the same path under the working directory, "Files/Tick".
std::string linuxform(const std::string &dospath) {
    std::string path = dospath.substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Without drive C: a path setting left at its DOS default names the same place under the working
// directory, so that a configuration in Linux paths needs only the settings it changes.
void linuxdefaults(Settings &settings) {
    if (hostpath("C:"))
        return;
    for (int slot : PATH_SETTINGS)
        if (settings[slot] == builtindefault(slot))
            settings.set(slot, linuxform(settings[slot]));
}

// A directory setting as every path is built from it: a DOS-style text (its one trailing
// backslash already removed) gets a backslash, a Linux-style text ends in "/".
std::string completeddirectory(const std::string &value) {
    // linuxstyle needs a "/" to be true, so back() is not reached on an empty text. "/srv/in" and
    // "/srv/in/" both give "/srv/in/", while "C:\IN" gives "C:\IN\".
    if (linuxstyle(value) && value.back() == '/')
        return value;
    return value + directoryseparator(value);
}

// One configuration line and the position in it; `advance` moves on through checklineconfig.
struct LineCursor {
    const std::string &line;
    const ConfigMessage &show;
    std::size_t position = 0;

    char here() const { return line[position]; }
    // A successful step lands on 1 or more, so 0 can stand for the end of the line. The message is
    // then already shown, and the caller must stop, since the cursor is back at the start.
    bool advance() {
        position = checklineconfig(show, position, line.size());
        return position != 0;
    }
    bool skipblanks() {
        while (here() == ' ')
            if (!advance())
                return false;
        return true;
    }
};

// A value read from the line: stored, not stored (its line counts as taken), or faulty.
enum class Parsed { stored, ignored, faulty };

// Reads a quoted value or an unquoted word at the cursor.
Parsed readvalue(LineCursor &cursor, std::string &value) {
    // After a quoted value the cursor stands on the closing quote; after a word, on the blank,
    // line feed or ";" that ended it. Quotes let a value hold blanks and ";".
    if (cursor.here() == '"') {
        if (!cursor.advance())
            return Parsed::faulty;
        while (cursor.here() != '"') {
            value += cursor.here();
            if (!cursor.advance())
                return Parsed::faulty;
        }
        return Parsed::stored;
    }
    while (cursor.here() != ' ' && cursor.here() != '\n' && cursor.here() != ';') {
        value += cursor.here();
        if (!cursor.advance())
            return Parsed::ignored; // the value ran into the end of the text
    }
    return Parsed::stored;
}

bool toolong(const ConfigMessage &show, const std::string &keyword, const std::string &value,
             std::size_t room) {
    if (value.size() <= room)
        return false;
    show(format("\nSize of value for keyword <%s> over 80 bytes!", keyword.c_str()));
    return true;
}

// The password part of a TICPASSWORD line, after its address: one more value, kept exactly as
// written. The address must be a full node address and the password must not be empty.
Parsed readticpassword(Settings &settings, LineCursor &cursor, const std::string &address) {
    bool afterquote = cursor.here() == '"';
    if ((afterquote && !cursor.advance()) || !cursor.skipblanks())
        return Parsed::faulty;
    std::string password;
    Parsed parsed = readvalue(cursor, password);
    if (parsed != Parsed::stored)
        return parsed;
    if (toolong(cursor.show, "TICPASSWORD", password, VALUE_ROOM))
        return Parsed::faulty;
    std::optional<NodeAddress> node = parsenodeaddress(address);
    if (!node) {
        cursor.show(format("\nTICPASSWORD %s is no address zone:net/node.point.", address.c_str()));
        return Parsed::faulty;
    }
    if (password.empty()) {
        cursor.show(format("\nTICPASSWORD %s has no password.", address.c_str()));
        return Parsed::faulty;
    }
    std::vector<TicPassword> &passwords = settings.ticpasswords;
    std::erase_if(passwords, [&](const TicPassword &p) { return p.address == *node; });
    passwords.push_back(TicPassword{*node, password});
    return Parsed::stored;
}

} // namespace

int validkeyword(const std::string &key) {
    for (int slot = 1; slot <= LAST_KEYWORD; ++slot)
        if (equalsignorecase(key, KEYWORDS[slot]))
            return slot;
    return 0;
}

const char *validkeywordname(int slot) {
    return slot >= 1 && slot <= LAST_KEYWORD ? KEYWORDS[slot] : "";
}

std::size_t checklineconfig(const ConfigMessage &show, std::size_t counter, std::size_t length) {
    if (counter + 1 < length)
        return counter + 1;
    show("\nError in configfile, unknown keyword!");
    return 0;
}

int readkeywords(Settings &settings, const std::string &configline, const ConfigMessage &show,
                 int *storedslot) {
    if (storedslot != nullptr)
        *storedslot = 0;
    if (configline.empty())
        return 0;
    LineCursor cursor{configline, show};
    if (!cursor.skipblanks())
        return 1;
    if (cursor.here() == ';' || cursor.here() == '\n')
        return 0;

    std::string keyword;
    while (cursor.here() != ' ') {
        if (keyword.size() < KEYWORD_ROOM)
            keyword += cursor.here();
        if (!cursor.advance())
            return 1;
        if (cursor.here() == ';')
            return 1;
    }

    int slot = validkeyword(keyword);
    if (slot == 0) {
        show(format("\nUnknown keyword %-50s", keyword.c_str()));
        return 1;
    }
    if (!cursor.skipblanks())
        return 1;

    std::string value;
    Parsed parsed = readvalue(cursor, value);
    if (parsed != Parsed::stored)
        return parsed == Parsed::faulty ? 1 : 0;

    // A directory value needs room for the backslash that is appended after reading.
    bool over = toolong(show, keyword, value, VALUE_ROOM);
    if (!value.empty() && value.back() == '\\')
        value.pop_back();
    if (!over && isdirectorysetting(slot))
        over = toolong(show, keyword, completeddirectory(value), VALUE_ROOM);
    if (over)
        return 1;

    if (slot == TICPASSWORD) {
        Parsed password = readticpassword(settings, cursor, value);
        if (password == Parsed::stored && storedslot != nullptr)
            *storedslot = slot;
        return password == Parsed::faulty ? 1 : 0;
    }
    settings.set(slot, value);
    if (storedslot != nullptr)
        *storedslot = slot;
    return 0;
}

std::int64_t textnumber(const std::string &text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

void deriveaddress(Settings &settings, const std::string &address) {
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
    settings.zone = part(zone);
    settings.net = part(net);
    settings.node = part(node);
    if (!point.empty())
        settings.point = part(point);
}

void readconfiglines(Settings &settings, TextReader &config, const NumberedMessage &show,
                     const FaultyLine &faulty, const StoredLine &stored) {
    int linenumber = 0;
    ConfigMessage showhere = [&](const std::string &text) { show(linenumber, text); };
    std::string line;
    while (config.getline(line, CONFIG_LINE_ROOM)) {
        ++linenumber;
        if (line[0] == ';' || line[0] == '\n')
            continue;
        int slot = 0;
        if (readkeywords(settings, line, showhere, &slot) != 0)
            faulty(linenumber);
        else if (slot != 0 && stored)
            stored(linenumber, slot);
    }
}

void finishsettings(Settings &settings) {
    linuxdefaults(settings);
    for (int slot : DIRECTORY_SETTINGS)
        settings.set(slot, completeddirectory(settings[slot]));
    deriveaddress(settings, settings[ADDRESS]);
    settings.maxmsg = textnumber(settings[MAXNUMBER]);
    if (settings.maxmsg == 0)
        settings.maxmsg = 20;
    if (settings.maxmsg < 1)
        settings.maxmsg = 1; // a limit below 1 works as 1
    // A value that is no plain count works as the default: one round.
    const std::string &rounds = settings[ROUNDS];
    bool count = !rounds.empty() && std::all_of(rounds.begin(), rounds.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
    settings.rounds = count ? textnumber(rounds) : 1;
}

namespace {

// The message of a text shown: without its line feeds and the blanks that pad it.
std::string messageof(const std::string &text) {
    std::size_t first = text.find_first_not_of('\n');
    std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos || last < first ? "" : text.substr(first, last - first + 1);
}

} // namespace

void readconfigfile(Settings &settings, Disk &disk, Activity &activity) {
    TextReader config;
    if (Result<void> opened = config.open(disk, CONFIG_FILE); !opened) {
        printfailure(activity, "\nCannot find or open file Garvelin.cfg.");
        printactivity(activity, "\nExit with DOS-errorlevel 1.");
        endrun(1, format("Cannot find or open file Garvelin.cfg: %s.",
                         opened.failure().reason.c_str()));
    }
    printactivity(activity, "\nReading Garvelin configuration file.");
    std::string lastmessage; // of the line being read, which tells what is wrong with it
    readconfiglines(
        settings, config,
        [&](int, const std::string &text) {
            printactivity(activity, text);
            lastmessage = messageof(text);
        },
        [&](int linenumber) {
            printfailure(activity, format("\nError Linenumber %d", linenumber));
            config.close();
            endrun(1, lastmessage.empty() ? format("Error in line %d of Garvelin.cfg.", linenumber)
                                          : format("Error in line %d of Garvelin.cfg: %s",
                                                   linenumber, lastmessage.c_str()));
        });
    finishsettings(settings);
    scandir(disk, activity, settings[MESSAGEBASE]);
    if (settings.on(LOG))
        scandir(disk, activity, settings[LOGFILE]);
    config.close();
}
