#pragma once
// Announcing a closed report file: nothing, a stored message, or a message in the run's packet.
#include <string>

#include "announce/announcer.h"

void makemessage(Announcer &announcer, const std::string &file, const std::string &txt);
// Names the stored messages written since the last call, in the order they were written: each
// is numbered one above the highest message there, from 2 on. One sync puts what they tell of on
// the disk first.
void publishmessages(Announcer &announcer);
// Ends the open packet with its end mark and gives it its name; called by cleanup.
void closepacket(Announcer &announcer);
