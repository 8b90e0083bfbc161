/*
 * Turns reports into stored messages in two steps. makenetmailmsg builds the whole message in
 * memory, writes it under a temporary name, adds it to the announcer's waiting list and deletes
 * the report. publishmessages later empties that list, syncs the serials, tells the journal what
 * is about to be named and renames the messages in order. Running out of message numbers ends the
 * run in either step, while other failures are reported and given up for that one message.
 */
#include "announce/netmail.h"

#include <utility>
#include <vector>

#include "announce/announcer.h"
#include "announce/fields.h"
#include "announce/numbering.h"
#include "announce/report.h"
#include "journal/journal.h"
#include "platform/dosfs.h"
#include "platform/dostext.h"
#include "platform/format.h"
#include "platform/runended.h"
#include "platform/version.h"

namespace {

// "%s%ld.msg" with the message directory.
NumberedName messagename(const Announcer &announcer) {
    return {announcer.settings[MESSAGEBASE], ".msg"};
}

// Does not return, so callers need no way out of their own after it.
[[noreturn]] void toomanymessages(Announcer &announcer) {
    const char *directory = announcer.settings[MESSAGEBASE].c_str();
    printfailure(announcer.activity,
                 format("\nFatal error : Too many messages in directory %s", directory));
    endrun(1, format("Too many messages in directory %s.", directory));
}

// The 190-byte header of a stored message.
std::string header(const Announcer &announcer, const std::string &subject, const DateTime &t) {
    const Settings &s = announcer.settings;
    std::string h;
    // The field widths add up to 190 bytes and must keep this order. Names are cut to 35
    // characters in fields of 36 and the subject to 71 in 72, so at least one zero byte ends each
    // of them; the 19-character date leaves one in its 20.
    writemsg(h, PROGRAM_ID, 36);
    writemsg(h, cutto(announcer.settings[SYSOP], NAME_ROOM), 36);
    writemsg(h, cutto(subject, SUBJECT_ROOM), 72);
    writemsg(h, datetext(t), 20);
    writemsg(h, "", 2); // timesRead
    writehighlowbit(h, static_cast<std::uint16_t>(s.node), 2);
    writemsg(h, "", 2); // cost
    writehighlowbit(h, static_cast<std::uint16_t>(s.net), 2);
    writehighlowbit(h, static_cast<std::uint16_t>(s.zone), 2);
    writehighlowbit(h, static_cast<std::uint16_t>(s.point), 2);
    writemsg(h, "", 2); // replyTo
    // Private only, as a tosser delivers mail to a local user: without Local no scanner exports
    // it again, without Recd a reader shows it as new.
    writehighlowbit(h, 0x0001, 1);
    writemsg(h, "", 2); // nextReply
    return h;
}

} // namespace

void makenetmailmsg(Announcer &announcer, const std::string &source, const std::string &text) {
    TextReader report;
    if (Result<void> opened = report.open(announcer.disk, source); !opened) {
        printfailure(announcer.activity, format("Cannot open report file %s", source.c_str()),
                     opened.failure());
        return;
    }
    printactivity(announcer.activity, format("\nAnnouncing %s", text.c_str()));
    // The messages waiting to be named take the numbers after the first one.
    if (announcer.written.empty())
        announcer.firstnumber = numberabovehighest(announcer.disk, messagename(announcer),
                                                   FIRST_MESSAGE_NUMBER, LAST_MESSAGE_NUMBER);
    // This message would get firstnumber + waiting, which must not pass the last number. With
    // firstnumber 99,999,996 and one message waiting it gets 99,999,997 and still fits; with two
    // waiting the run ends here, before the message is written.
    long waiting = static_cast<long>(announcer.written.size());
    if (announcer.firstnumber == 0 || announcer.firstnumber > LAST_MESSAGE_NUMBER - waiting)
        toomanymessages(announcer);

    DateTime t = announcer.clock.now();
    std::string msg = header(announcer, text, t);
    msg += pointkludges(announcer);
    msg += msgidandpid(announcer, t);
    bool readok = readreport(
        report, [&msg](const std::string &line) { msg += format("%-77s\r", line.c_str()); });
    msg += format("--- %s\r", PROGRAM_ID);
    msg.push_back('\0');
    // Checked before a file is created, so a half-read report leaves no message behind and stays
    // where it is.
    if (!readok) {
        printfailure(announcer.activity, format("Cannot read report file %s", source.c_str()),
                     report.failure());
        return;
    }

    const char *directory = announcer.settings[MESSAGEBASE].c_str();
    FileWriter netmail;
    if (Result<void> opened = netmail.opentemporary(announcer.disk, directory, false); !opened) {
        printfailure(announcer.activity,
                     format("\nCannot create message in directory %s.", directory),
                     format("Cannot create message in directory %s", directory), opened.failure());
        return;
    }
    netmail.write(msg);
    // Taken while the file is open, as the name is needed after closing: to remove a failed file
    // or to name a good one.
    std::string temporary = netmail.path();
    if (Result<void> closed = netmail.close(); !closed) {
        dosremove(announcer.disk, temporary);
        printfailure(announcer.activity,
                     format("\nCannot write message in directory %s.", directory),
                     format("Cannot write message %s", temporary.c_str()), closed.failure());
        return;
    }
    // Named with the other messages of the step: one sync for them all.
    announcer.written.push_back({temporary, announcer.journal.announcing});
    report.close();
    // The report goes only after its message was closed without error; each earlier return leaves
    // it in place.
    dosremove(announcer.disk, source);
}

void publishmessages(Announcer &announcer) {
    // Emptying the list also makes the next makenetmailmsg look up a new first number.
    std::vector<Publishing> written = std::exchange(announcer.written, {});
    if (written.empty())
        return;
    // The order matters: the serials reach the disk and the journal learns the temporary names
    // before the first message can be seen under its final name.
    syncserial(announcer);
    journalpublishing(announcer.journal, written);
    const char *directory = announcer.settings[MESSAGEBASE].c_str();
    NumberedName name = messagename(announcer);
    // One look for the highest number; each message then takes the one after the last named.
    long number =
        numberabovehighest(announcer.disk, name, FIRST_MESSAGE_NUMBER, LAST_MESSAGE_NUMBER);
    for (const Publishing &message : written) {
        // A start of 0 means no number was left at the look, and it is passed on as "ran out"
        // without trying a rename.
        Result<long> n = number == 0 ? Result<long>(0L)
                                     : renameupwards(announcer.disk, message.temporary, name,
                                                     number, LAST_MESSAGE_NUMBER);
        // Counts on from the number really used: if 8 was expected but taken meanwhile, the
        // message becomes 9.msg and the next one starts at 10. After a failed rename the number
        // stays, and the next message tries it again.
        if (n && *n != 0)
            number = *n + 1;
        if (!n || *n == 0) {
            journalwithdrawn(announcer.journal, message.temporary);
            dosremove(announcer.disk, message.temporary);
            // A result without a failure is 0 here, so the numbers ran out and the run ends; a
            // failed rename gives up this message only.
            if (n)
                toomanymessages(announcer);
            printfailure(announcer.activity,
                         format("Cannot create message in directory %s", directory), n.failure());
            continue;
        }
        journalpublished(announcer.journal, message.ids);
    }
}
