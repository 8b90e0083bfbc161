#pragma once
// The stored message writer: a report becomes one "*.msg" file in the message base.
#include <string>

#include "announce/numbering.h"

struct Run;

// Writes one stored message with the report `source` as its text and subject `text`, then
// deletes the report. `limit` bounds the message-number search.
void makenetmailmsg(Run &run, const std::string &source, const std::string &text,
                    long limit = MESSAGE_NUMBER_LIMIT);
