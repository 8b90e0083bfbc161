#pragma once
// The stored message writer: a report becomes one "*.msg" file in the message base.
#include <string>

#include "announce/announcer.h"

// Writes one stored message with the report `source` as its text and subject `text` under a
// hidden name, then deletes the report; publishmessages names it.
void makenetmailmsg(Announcer &announcer, const std::string &source, const std::string &text);
