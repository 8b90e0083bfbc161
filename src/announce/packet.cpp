#include "announce/packet.h"

#include "announce/announce.h"
#include "announce/fields.h"
#include "announce/hexname.h"
#include "announce/report.h"
#include "console/console.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "run/run.h"

namespace {

// "%sGV%ld.pkt" with the inbound directory.
NumberedName packetname(const Run &run) {
    return {run.setting(INBOUND) + "GV", ".pkt"};
}

void showtoomany(Run &run) {
    printactivity(run, format("\nFatal error : Too many messages in directory %s",
                              run.setting(INBOUND).c_str()));
}

std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(value);
}

std::string header(const Run &run, const DateTime &t) {
    const Settings &s = run.settings;
    std::string h;
    writehighlowbit(h, word(s.NODE), 2); // origNode, destNode
    writehighlowbit(h, word(t.year), 1);
    writehighlowbit(h, word(t.month - 1), 1);
    writehighlowbit(h, word(t.day), 1);
    writehighlowbit(h, word(t.hour), 1);
    writehighlowbit(h, word(t.minute), 1);
    writehighlowbit(h, word(t.second), 1);
    writehighlowbit(h, 0, 1);             // baud
    writehighlowbit(h, 2, 1);             // packetType
    writehighlowbit(h, word(s.NET), 2);   // origNet, destNet
    h.append(2, '\0');                    // productCode low, revision major
    h.append(8, '\0');                    // password
    writehighlowbit(h, word(s.ZONE), 2);  // qmOrigZone, qmDestZone
    writehighlowbit(h, word(s.NET), 1);   // auxNet
    writehighlowbit(h, 0x0100, 1);        // capWordValidate: bytes 00 01
    h.append(2, '\0');                    // productCode high, revision minor
    writehighlowbit(h, 0x0001, 1);        // capWord: type 2+
    writehighlowbit(h, word(s.ZONE), 2);  // origZone, destZone
    writehighlowbit(h, word(s.POINT), 2); // origPoint, destPoint
    h.append("XPKT");
    return h;
}

bool hexnames(const Run &run) {
    return equalsignorecase(run.setting(PKTNAME), "HEX");
}

// Gives the complete packet `temporary` its name in the inbound directory; false when it
// could not.
bool namepacket(Run &run, const std::string &temporary) {
    if (hexnames(run)) {
        Naming named = renametohexname(run.disk, temporary, run.setting(INBOUND),
                                       hexnamestart(run.clock.now()));
        if (named == Naming::nonefree)
            showtoomany(run);
        return named == Naming::named;
    }
    long n = renametofree(run.disk, temporary, packetname(run), PACKET_NUMBER_LIMIT);
    if (n == 0)
        showtoomany(run);
    return n > 0;
}

bool isnetmail(const Run &run) {
    return equalsignorecase(run.setting(PKTAREA), "NETMAIL");
}

// The fixed part of a packed message and its four zero-ended texts.
std::string messageheader(const Run &run, const std::string &subject, const DateTime &t) {
    const Settings &s = run.settings;
    std::string m;
    writehighlowbit(m, 2, 1); // messageType
    writehighlowbit(m, word(s.NODE), 2);
    writehighlowbit(m, word(s.NET), 2);
    writehighlowbit(m, isnetmail(run) ? 0x0001 : 0, 1); // Private for netmail
    writehighlowbit(m, 0, 1);                           // cost
    std::string date = datetext(t);
    writemsg(m, date, date.size() + 1);
    std::string to = cutto(run.setting(SYSOP), NAME_ROOM);
    writemsg(m, to, to.size() + 1);
    writemsg(m, PROGRAM_ID, std::string_view(PROGRAM_ID).size() + 1);
    std::string cut = cutto(subject, SUBJECT_ROOM);
    writemsg(m, cut, cut.size() + 1);
    return m;
}

} // namespace

void makepacketheader(Run &run, long limit) {
    if (!hexnames(run) && freenumber(run.disk, packetname(run), 1, limit) == 0) {
        showtoomany(run);
        endrun(1);
    }
    FileWriter &pkt = run.announce.pktstream;
    if (!pkt.opentemporary(run.disk, run.setting(INBOUND), false))
        return;
    pkt.write(header(run, run.clock.now()));
}

void makepacket(Run &run, const std::string &source, const std::string &text, long limit) {
    TextReader report;
    if (!report.open(source)) {
        printactivity(run, format("\nCannot open report file %s.", source.c_str()));
        return;
    }
    printactivity(run, format("\nAnnouncing %s", text.c_str()));
    FileWriter &pkt = run.announce.pktstream;
    if (!pkt.isopen())
        makepacketheader(run, limit);
    if (!pkt.isopen()) {
        printactivity(
            run, format("\nCannot create packet in directory %s.", run.setting(INBOUND).c_str()));
        return;
    }

    DateTime t = run.clock.now();
    std::string msg = messageheader(run, text, t);
    bool netmail = isnetmail(run);
    msg += netmail ? pointkludges(run) : format("AREA:%s\r", run.setting(PKTAREA).c_str());
    msg += msgidandpid(run, t);
    bool readok = readreport(
        report, [&msg](const std::string &line) { msg += format("%s\r", line.c_str()); });
    msg += format("--- %s\r", PROGRAM_ID);
    if (!netmail)
        msg += format(" * Origin: %s (%s)\r", run.setting(ORIGIN).c_str(),
                      run.setting(ADDRESS).c_str());
    msg.push_back('\0');
    if (!readok) {
        printactivity(run, format("\nCannot read report file %s.", source.c_str()));
        return;
    }

    // A packet that failed a write once is not written to again: it would only grow damaged.
    if (pkt.ok()) {
        pkt.write(msg);
        pkt.flush();
    }
    if (!pkt.ok()) {
        printactivity(
            run, format("\nCannot write packet in directory %s.", run.setting(INBOUND).c_str()));
        return;
    }
    // Its entries are announced when the packet is named.
    std::vector<long> &inpacket = run.journal.inpacket;
    inpacket.insert(inpacket.end(), run.journal.announcing.begin(), run.journal.announcing.end());
    report.close();
    dosremove(run.disk, source);
}

void closepacket(Run &run) {
    FileWriter &pkt = run.announce.pktstream;
    if (!pkt.isopen())
        return;
    pkt.write(std::string_view("\0\0", 2));
    std::string temporary = pkt.path();
    if (!pkt.close()) {
        printactivity(run, format("\nCannot write packet in directory %s; %s is not handed on.",
                                  run.setting(INBOUND).c_str(), temporary.c_str()));
        return;
    }
    journalpublishing(run, temporary, run.journal.inpacket);
    if (namepacket(run, temporary)) {
        journalpublished(run, run.journal.inpacket);
        return;
    }
    journalwithdrawn(run, temporary);
    printactivity(run, format("\nCannot name packet in directory %s; %s is not handed on.",
                              run.setting(INBOUND).c_str(), temporary.c_str()));
}
