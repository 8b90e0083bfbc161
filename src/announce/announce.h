#pragma once
// Announcing a closed report file: nothing, a stored message, or a message in the run's packet.
#include <string>

#include "announce/announcer.h"

void makemessage(Announcer &announcer, const std::string &file, const std::string &txt);
// Ends the open packet with its end mark and gives it its name; called by cleanup.
void closepacket(Announcer &announcer);
