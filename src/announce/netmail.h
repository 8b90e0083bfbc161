#pragma once
// The stored message writer: a report becomes one "*.msg" file in the message base.
#include <string>

#include "announce/announcer.h"

// Writes one stored message with the report `source` as its text and subject `text`, then
// deletes the report. The message is numbered one above the highest message there, from 2 on.
void makenetmailmsg(Announcer &announcer, const std::string &source, const std::string &text);
