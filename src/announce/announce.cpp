/*
 * Records a finished report in the journal first, then either marks it published at once or turns
 * it into a packet message or a netmail.
 */
#include "announce/announce.h"

#include "announce/netmail.h"
#include "announce/packet.h"
#include "journal/journal.h"
#include "run/run.h"

void makemessage(Run &run, const std::string &file, const std::string &txt) {
    journalannouncing(run, file);
    // Without announcements a report is done with once written.
    if (!run.on(ANNOUNCEFILES)) {
        journalpublished(run, run.journal.announcing);
        return;
    }
    if (run.on(PKT))
        makepacket(run, file, txt);
    else
        makenetmailmsg(run, file, txt);
}
