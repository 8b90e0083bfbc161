/*
 * Holds the built-in text of every slot and reads stored texts as switches. A new Settings starts
 * with all the defaults, so a configuration line replaces only the value it names.
 */
#include "config/settings.h"

#include "platform/asciicase.h"

namespace {

// Indexed by Keyword, so the order must follow that enum. linuxdefaults cuts three characters off
// the path defaults, which must therefore keep their drive prefix.
const char *const DEFAULTS[NUMBER_OF_SLOTS] = {
    "",
    "Orvan Teklund Mariss.",
    "1:1/1.1",
    "Orvan Teklund Mariss.",
    "C:\\Binkley\\NetFile",
    "N",
    "C:\\Logs\\Garvelin.log",
    "Y",
    "Y",
    "C:\\Files\\Tick",
    "C:\\Files\\BadTick",
    "C:\\Garvelin\\FileEcho.cfg",
    "C:\\Files\\Pending",
    "20",
    "C:\\Files\\Dupes",
    "C:\\Binkley\\NetMail",
    "Y",
    "N",
    "",
    "NETMAIL",
    "N",
    "GV",
    "N",
    "",
    "0",
    "N",
    "N",
    "PLAIN",
    "N",
    "Y",
    "N",
    "N",
    "1",
    "",
};

} // namespace

const char *builtindefault(int slot) {
    return slot >= 0 && slot < NUMBER_OF_SLOTS ? DEFAULTS[slot] : "";
}

Settings::Settings() {
    for (int slot = 0; slot < NUMBER_OF_SLOTS; ++slot)
        set(slot, DEFAULTS[slot]);
}

bool switchon(const std::string &value, char letter) {
    if (value.empty())
        return false;
    char first = value[0];
    // Bit 0x20 separates the cases of an ASCII letter: 'Y' is 0x59, 'y' is 0x79.
    char upper = static_cast<char>(letter & ~0x20);
    char lower = static_cast<char>(letter | 0x20);
    return first == upper || first == lower;
}

bool Settings::on(int slot, char letter) const {
    return switchon(values[slot], letter);
}

bool Settings::detailedlog() const {
    return equalsignorecase(values[LOGSTYLE], "DETAIL");
}
