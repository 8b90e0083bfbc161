/*
 * Pairs the settings for the User Settings box row by row, left field then right, in the order of
 * the labels that setupscreen1 draws.
 */
#include "config/shownsettings.h"

#include "platform/format.h"

ShownSettings shownsettings(const Settings &settings) {
    ShownSettings shown;
    shown.sysop = settings[SYSOP];
    shown.address = settings[ADDRESS];
    // The pattern goes directly behind the directory, so finishsettings must have run first. An
    // empty PKT, the default, selects *.msg.
    std::string packets = switchon(settings[PKT])
                              ? format("%s*.pkt", settings[INBOUND].c_str())
                              : format("%s*.msg", settings[MESSAGEBASE].c_str());
    const std::string values[5][2] = {
        {settings[INBOUND], settings[ANNOUNCEFILES]},
        {settings[BADTICKS], settings[DELETETICK]},
        {packets, settings[MAXNUMBER]},
        {settings[FILEAREADESC], settings[ANNOUNCEPERAREA]},
        {settings[UNKNOWNAREA], settings[PAUSE]},
    };
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j)
            shown.fields[i][j] = values[i][j];
    return shown;
}
