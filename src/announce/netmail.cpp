#include "announce/netmail.h"

#include "announce/fields.h"
#include "announce/numbering.h"
#include "announce/report.h"
#include "console/console.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "run/run.h"

namespace {

// "%s%ld.msg" with the message directory.
NumberedName messagename(const Run &run) {
    return {run.setting(MESSAGEBASE), ".msg"};
}

[[noreturn]] void toomanymessages(Run &run) {
    printactivity(run, format("\nFatal error : Too many messages in directory %s",
                              run.setting(MESSAGEBASE).c_str()));
    endrun(1);
}

// The 190-byte header of a stored message.
std::string header(const Run &run, const std::string &subject, const DateTime &t) {
    const Settings &s = run.settings;
    std::string h;
    writemsg(h, PROGRAM_ID, 36);
    writemsg(h, cutto(run.setting(SYSOP), NAME_ROOM), 36);
    writemsg(h, cutto(subject, SUBJECT_ROOM), 72);
    writemsg(h, datetext(t), 20);
    writemsg(h, "", 2); // timesRead
    writehighlowbit(h, static_cast<std::uint16_t>(s.NODE), 2);
    writemsg(h, "", 2); // cost
    writehighlowbit(h, static_cast<std::uint16_t>(s.NET), 2);
    writehighlowbit(h, static_cast<std::uint16_t>(s.ZONE), 2);
    writehighlowbit(h, static_cast<std::uint16_t>(s.POINT), 2);
    writemsg(h, "", 2);            // replyTo
    writehighlowbit(h, 0x0105, 1); // Private, Recd, Local
    writemsg(h, "", 2);            // nextReply
    return h;
}

} // namespace

void makenetmailmsg(Run &run, const std::string &source, const std::string &text) {
    TextReader report;
    if (!report.open(source)) {
        printactivity(run, format("\nCannot open report file %s.", source.c_str()));
        return;
    }
    printactivity(run, format("\nAnnouncing %s", text.c_str()));
    NumberedName name = messagename(run);
    long number = numberabovehighest(run.disk, name, FIRST_MESSAGE_NUMBER, LAST_MESSAGE_NUMBER);
    if (number == 0)
        toomanymessages(run);

    DateTime t = run.clock.now();
    std::string msg = header(run, text, t);
    msg += pointkludges(run);
    msg += msgidandpid(run, t);
    bool readok = readreport(
        report, [&msg](const std::string &line) { msg += format("%-77s\r", line.c_str()); });
    msg += format("--- %s\r", PROGRAM_ID);
    msg.push_back('\0');
    if (!readok) {
        printactivity(run, format("\nCannot read report file %s.", source.c_str()));
        return;
    }

    FileWriter netmail;
    if (!netmail.opentemporary(run.disk, run.setting(MESSAGEBASE), false)) {
        printactivity(run, format("\nCannot create message in directory %s.",
                                  run.setting(MESSAGEBASE).c_str()));
        return;
    }
    netmail.write(msg);
    std::string temporary = netmail.path();
    if (!netmail.close()) {
        dosremove(run.disk, temporary);
        printactivity(run, format("\nCannot write message in directory %s.",
                                  run.setting(MESSAGEBASE).c_str()));
        return;
    }
    journalpublishing(run, temporary, run.journal.announcing);
    long n = renameupwards(run.disk, temporary, name, number, LAST_MESSAGE_NUMBER);
    if (n <= 0) {
        journalwithdrawn(run, temporary);
        dosremove(run.disk, temporary);
        if (n == 0)
            toomanymessages(run);
        printactivity(run, format("\nCannot create message in directory %s.",
                                  run.setting(MESSAGEBASE).c_str()));
        return;
    }
    journalpublished(run, run.journal.announcing);
    report.close();
    dosremove(run.disk, source);
}
