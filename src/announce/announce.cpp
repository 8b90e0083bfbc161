/*
 * Records in the journal which report is being announced, then hands it to the packet writer or
 * the stored-message writer as the settings choose; with announcements off it marks the entries
 * published at once.
 */
#include "announce/announce.h"

#include "announce/announcer.h"
#include "announce/netmail.h"
#include "announce/packet.h"
#include "journal/journal.h"

void makemessage(Announcer &announcer, const std::string &file, const std::string &txt) {
    journalannouncing(announcer.journal, file);
    // Without announcements a report is done with once written.
    if (!announcer.settings.on(ANNOUNCEFILES)) {
        journalpublished(announcer.journal, announcer.journal.announcing);
        return;
    }
    if (announcer.settings.on(PKT))
        makepacket(announcer, file, txt);
    else
        makenetmailmsg(announcer, file, txt);
}
