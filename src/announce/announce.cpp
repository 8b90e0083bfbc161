#include "announce/announce.h"

#include "announce/netmail.h"
#include "announce/packet.h"
#include "run/run.h"

void makemessage(Run &run, const std::string &file, const std::string &txt) {
    if (!run.on(ANNOUNCEFILES))
        return;
    if (run.on(PKT))
        makepacket(run, file, txt);
    else
        makenetmailmsg(run, file, txt);
}
