#pragma once
// The run's mail packet and the MSGID serials given out in this run.
#include <cstdint>
#include <string>

#include "platform/dostext.h"

struct Announce {
    FileWriter pktstream; // hidden temporary file in the inbound directory while open
    bool haveserial = false;
    std::uint32_t lastserial = 0; // the MSGID serial given out last in this run
};
