#pragma once
// The run's mail packet and the MSGID serial given out last.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dostext.h"

struct Announce {
    FileWriter pktstream;    // hidden temporary file in the inbound directory while open
    bool serialread = false; // Garvelin.msgid has been read in this run
    std::optional<std::uint32_t> lastserial; // the MSGID serial given out last, in any run
};
