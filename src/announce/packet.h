#pragma once
// The packet writer: each report becomes one packed message in the run's type 2+ packet, which
// lies under a hidden temporary name in the inbound directory until closepacket names it
// ("GV" + the lowest free number, or eight hex digits when PKTNAME is HEX).
#include <string>

#include "announce/numbering.h"

#include "announce/announcer.h"
#include "platform/result.h"

// Appends one packed message with the report `source` as its text and subject `text` to the
// run's packet, creating the packet first when none is open, then deletes the report.
// `limit` bounds the packet-number search.
void makepacket(Announcer &announcer, const std::string &source, const std::string &text,
                long limit = PACKET_NUMBER_LIMIT);
// Creates the packet under a hidden temporary name and writes its 58-byte header.
Result<void> makepacketheader(Announcer &announcer, long limit = PACKET_NUMBER_LIMIT);
