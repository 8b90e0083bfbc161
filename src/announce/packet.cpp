/*
 * Collects the announcements of a run in one packet. The first makepacket opens a temporary file
 * in the inbound directory and writes the packet header; each call then builds a message in
 * memory, appends it, notes its journal entries in inpacket and deletes the report. closepacket
 * adds the end mark, closes the file, syncs the serials, tells the journal and only then gives the
 * packet its final name. Until that rename the entries in inpacket are not marked published.
 */
#include "announce/packet.h"

#include "announce/announce.h"
#include "announce/announcer.h"
#include "announce/fields.h"
#include "announce/hexname.h"
#include "announce/report.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "platform/version.h"

namespace {

// "%sGV%ld.pkt" with the inbound directory.
NumberedName packetname(const Announcer &announcer) {
    return {announcer.settings[INBOUND] + "GV", ".pkt"};
}

void showtoomany(Announcer &announcer) {
    printfailure(announcer.activity, format("\nFatal error : Too many messages in directory %s",
                                            announcer.settings[INBOUND].c_str()));
}

// Keeps the low 16 bits, the width of the number fields in both headers.
std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(value);
}

std::string header(const Announcer &announcer, const DateTime &t) {
    const Settings &s = announcer.settings;
    std::string h;
    // The fields add up to 58 bytes and their order is the packet layout. Node, net, zone and
    // point are each written twice, as origin and as destination, because the packet goes from
    // this system to itself.
    writehighlowbit(h, word(s.node), 2); // origNode, destNode
    writehighlowbit(h, word(t.year), 1);
    // Months count from 0 in the packet header, so March is written as 2.
    writehighlowbit(h, word(t.month - 1), 1);
    writehighlowbit(h, word(t.day), 1);
    writehighlowbit(h, word(t.hour), 1);
    writehighlowbit(h, word(t.minute), 1);
    writehighlowbit(h, word(t.second), 1);
    writehighlowbit(h, 0, 1);             // baud
    writehighlowbit(h, 2, 1);             // packetType
    writehighlowbit(h, word(s.net), 2);   // origNet, destNet
    h.append(2, '\0');                    // productCode low, revision major
    h.append(8, '\0');                    // password
    writehighlowbit(h, word(s.zone), 2);  // qmOrigZone, qmDestZone
    writehighlowbit(h, word(s.net), 1);   // auxNet
    // The capability word 0x0001 with its two bytes swapped; the two have to be changed together.
    writehighlowbit(h, 0x0100, 1);        // capWordValidate: bytes 00 01
    h.append(2, '\0');                    // productCode high, revision minor
    writehighlowbit(h, 0x0001, 1);        // capWord: type 2+
    writehighlowbit(h, word(s.zone), 2);  // origZone, destZone
    writehighlowbit(h, word(s.point), 2); // origPoint, destPoint
    h.append("XPKT");
    return h;
}

bool hexnames(const Announcer &announcer) {
    return equalsignorecase(announcer.settings[PKTNAME], "HEX");
}

const Failure NO_FREE_NAME{"No free name"};

// Gives the complete packet `temporary` its name in the inbound directory; the reason when it
// could not.
Result<void> namepacket(Announcer &announcer, const std::string &temporary) {
    if (hexnames(announcer)) {
        // The name is an MSGID serial of its own, so no name comes again in a later run, even
        // once the tosser has removed the packet.
        std::uint32_t serial = nextserial(announcer, announcer.clock.now());
        // A copy, because renametohexname counts it up past taken names; comparing it with serial
        // afterwards shows whether that happened.
        std::uint32_t number = serial;
        Result<Naming> named =
            renametohexname(announcer.disk, temporary, announcer.settings[INBOUND], number);
        if (!named)
            return named.failure();
        if (*named == Naming::nonefree) {
            showtoomany(announcer);
            return NO_FREE_NAME;
        }
        // If 30508037.pkt was taken and the packet became 30508038.pkt, the higher number is kept
        // as the last serial, so that no later MSGID or packet name is given it again.
        if (number != serial)
            keepserial(announcer, number);
        return succeeded();
    }
    // Starts at 1 and takes the lowest free number: with GV1.pkt and GV2.pkt there, the packet
    // becomes GV3.pkt.
    Result<long> n =
        renametofree(announcer.disk, temporary, packetname(announcer), PACKET_NUMBER_LIMIT);
    if (!n)
        return n.failure();
    if (*n == 0) {
        showtoomany(announcer);
        return NO_FREE_NAME;
    }
    return succeeded();
}

bool isnetmail(const Announcer &announcer) {
    return equalsignorecase(announcer.settings[PKTAREA], "NETMAIL");
}

// The fixed part of a packed message and its four zero-ended texts.
std::string messageheader(const Announcer &announcer, const std::string &subject,
                          const DateTime &t) {
    const Settings &s = announcer.settings;
    std::string m;
    writehighlowbit(m, 2, 1); // messageType
    writehighlowbit(m, word(s.node), 2);
    writehighlowbit(m, word(s.net), 2);
    writehighlowbit(m, isnetmail(announcer) ? 0x0001 : 0, 1); // Private for netmail
    writehighlowbit(m, 0, 1);                                 // cost
    std::string date = datetext(t);
    // Asking for one byte more than the text has adds exactly one zero byte, so these texts vary
    // in length, unlike the padded fields of a stored message. The 19-character date takes 20
    // bytes.
    writemsg(m, date, date.size() + 1);
    std::string to = cutto(announcer.settings[SYSOP], NAME_ROOM);
    writemsg(m, to, to.size() + 1);
    writemsg(m, PROGRAM_ID, std::string_view(PROGRAM_ID).size() + 1);
    std::string cut = cutto(subject, SUBJECT_ROOM);
    writemsg(m, cut, cut.size() + 1);
    return m;
}

} // namespace

Result<void> makepacketheader(Announcer &announcer, long limit) {
    // For numbered names a free number must exist before a packet is begun, or the run ends. The
    // number is not reserved: namepacket searches again when the packet is complete. Hex names are
    // looked for only then.
    if (!hexnames(announcer) && freenumber(announcer.disk, packetname(announcer), 1, limit) == 0) {
        showtoomany(announcer);
        endrun(1,
               format("Too many messages in directory %s.", announcer.settings[INBOUND].c_str()));
    }
    FileWriter &pkt = announcer.pktstream;
    Result<void> opened = pkt.opentemporary(announcer.disk, announcer.settings[INBOUND], false);
    // The result of this write is not looked at here; makepacket asks pkt.ok() before and after it
    // adds its message.
    if (opened)
        pkt.write(header(announcer, announcer.clock.now()));
    return opened;
}

void makepacket(Announcer &announcer, const std::string &source, const std::string &text,
                long limit) {
    TextReader report;
    // Opened before the packet, so a report that cannot be opened does not start one.
    if (Result<void> opened = report.open(announcer.disk, source); !opened) {
        printfailure(announcer.activity, format("Cannot open report file %s", source.c_str()),
                     opened.failure());
        return;
    }
    printactivity(announcer.activity, format("\nAnnouncing %s", text.c_str()));
    FileWriter &pkt = announcer.pktstream;
    const std::string &inbound = announcer.settings[INBOUND];
    // Only the first announcement creates the packet; later ones find it open and are appended
    // behind the messages already there.
    if (Result<void> opened = pkt.isopen() ? succeeded() : makepacketheader(announcer, limit);
        !opened) {
        printfailure(
            announcer.activity, format("\nCannot create packet in directory %s.", inbound.c_str()),
            format("Cannot create packet in directory %s", inbound.c_str()), opened.failure());
        return;
    }

    DateTime t = announcer.clock.now();
    std::string msg = messageheader(announcer, text, t);
    bool netmail = isnetmail(announcer);
    // The AREA line must be the first line of the text, as it tells a tosser which echo area the
    // message belongs to; netmail has the point numbers there instead.
    msg += netmail ? pointkludges(announcer)
                   : format("AREA:%s\r", announcer.settings[PKTAREA].c_str());
    msg += msgidandpid(announcer, t);
    bool readok = readreport(
        report, [&msg](const std::string &line) { msg += format("%s\r", line.c_str()); });
    msg += format("--- %s\r", PROGRAM_ID);
    // The origin line belongs to echomail and carries the sender's address, so netmail goes
    // without it.
    if (!netmail)
        msg += format(" * Origin: %s (%s)\r", announcer.settings[ORIGIN].c_str(),
                      announcer.settings[ADDRESS].c_str());
    // The zero byte ends the message text; what follows it is either the next message or the
    // packet's end mark.
    msg.push_back('\0');
    // Nothing of this message has reached the packet yet, so a failed read leaves the earlier
    // messages whole and the report in place.
    if (!readok) {
        printfailure(announcer.activity, format("Cannot read report file %s", source.c_str()),
                     report.failure());
        return;
    }

    // A packet that failed a write once is not written to again: it would only grow damaged.
    if (pkt.ok()) {
        pkt.write(msg);
        // Flushed now so that a write error shows in the check below, while the report still
        // exists.
        pkt.flush();
    }
    if (!pkt.ok()) {
        printfailure(announcer.activity,
                     format("\nCannot write packet in directory %s.", inbound.c_str()),
                     format("Cannot write packet %s", pkt.path().c_str()), *pkt.failure());
        return;
    }
    // Its entries are announced when the packet is named.
    std::vector<long> &inpacket = announcer.journal.inpacket;
    inpacket.insert(inpacket.end(), announcer.journal.announcing.begin(),
                    announcer.journal.announcing.end());
    report.close();
    // Reached only when the message was written without error; after a failure the report stays.
    dosremove(announcer.disk, source);
}

void closepacket(Announcer &announcer) {
    FileWriter &pkt = announcer.pktstream;
    if (!pkt.isopen())
        return;
    // A zero word stands where the next message would begin with its type 2. The length is given
    // because a plain literal would end at its first zero byte and write nothing.
    pkt.write(std::string_view("\0\0", 2));
    std::string temporary = pkt.path();
    // On a failed close the packet keeps its temporary name and the journal is not told of it.
    if (Result<void> closed = pkt.close(); !closed) {
        printfailure(announcer.activity,
                     format("\nCannot write packet in directory %s; %s is not handed on.",
                            announcer.settings[INBOUND].c_str(), temporary.c_str()),
                     format("Cannot write packet %s, it is not handed on", temporary.c_str()),
                     closed.failure());
        return;
    }
    // Serials first, then the journal entry with the temporary name, then the rename: once the
    // packet has its final name a tosser may take it at any moment.
    syncserial(announcer);
    journalpublishing(announcer.journal, {{temporary, announcer.journal.inpacket}});
    Result<void> named = namepacket(announcer, temporary);
    if (named) {
        journalpublished(announcer.journal, announcer.journal.inpacket);
        return;
    }
    // Takes back the entry made before the rename. The complete packet stays under its temporary
    // name, which the message gives.
    journalwithdrawn(announcer.journal, temporary);
    printfailure(announcer.activity,
                 format("\nCannot name packet in directory %s; %s is not handed on.",
                        announcer.settings[INBOUND].c_str(), temporary.c_str()),
                 format("Cannot name packet %s, it is not handed on", temporary.c_str()),
                 named.failure());
}
