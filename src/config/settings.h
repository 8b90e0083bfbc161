#pragma once
// The settings table: one text per configuration keyword, preset with the built-in defaults.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nodeaddress.h"

// Keyword slots, in the order of the configuration keywords.
enum Keyword {
    SYSOP = 1,
    ADDRESS,
    ORIGIN,
    INBOUND,
    LOG,
    LOGFILE,
    ANNOUNCEFILES,
    DELETETICK,
    TICKDEST,
    BADTICKS,
    FILEAREADESC,
    UNKNOWNAREA,
    MAXNUMBER,
    DUPES,
    MESSAGEBASE,
    ANNOUNCEPERAREA,
    PAUSE,
    PKT,
    PKTAREA,
    FILE_ID,
    PKTNAME,
    CHECKCRC,
    TICPASSWORD,
    HOLDMISSING,
    REPLACES,
    LDESC,
    LOGSTYLE,
    SYSLOG,
    SYNC,
    DIZ,
    LONGNAMES,
    ROUNDS,
};

constexpr int NUMBER_OF_SLOTS = 34;    // the keywords and an empty slot on either side
constexpr std::size_t VALUE_ROOM = 79; // characters of one setting value

// The password that ticks from one address must carry (a TICPASSWORD line). Its slot in the
// settings table stays empty: a password is kept here only, never in a text that is shown.
struct TicPassword {
    NodeAddress address;
    std::string password;
};

struct Settings {
    Settings();
    std::array<std::string, NUMBER_OF_SLOTS> values; // by keyword slot, preset with the defaults
    std::int16_t zone = 0, net = 0, node = 0, point = 0; // of the ADDRESS setting
    std::int64_t maxmsg = 20;                            // entries per announcement (MAXNUMBER)
    std::int64_t rounds = 1; // tick scans per run (ROUNDS), 0: until one takes no tick
    std::vector<TicPassword> ticpasswords;

    const std::string &operator[](int slot) const { return values[slot]; }
    void set(int slot, std::string value) { values[slot] = std::move(value); }
    // The yes/no setting of `slot` (see switchon).
    bool on(int slot, char letter = 'Y') const;
    // LOGSTYLE DETAIL: log lines with times, reasons and a summary (any other value: PLAIN).
    bool detailedlog() const;
};

// The built-in default of a slot.
const char *builtindefault(int slot);

// The yes/no convention: true when the first character of the value is `letter` in either case.
bool switchon(const std::string &value, char letter = 'Y');
