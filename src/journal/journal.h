#pragma once
// The journal Garvelin.jnl in the current directory: before each step that changes the tree, a
// line says what the step does, so that the next run can finish what an interrupted run left:
// a tick's record (where its files go, what its report entry shows) before its first change,
// then a mark as each of its steps is done. A replacement that is put in place by a rename (an
// all-files list, a message, the packet) is named in a line before the rename: when the next
// run finds it gone, the rename was made.
#include <string>
#include <vector>

#include "journal/journalstate.h"
#include "platform/dosfs.h"

// Reads what an earlier run left in the journal (telling of lines that cannot be used and
// setting such a journal aside), keeps the records that are not finished and starts this run's
// journal with them. Before the hidden files of an earlier run are removed.
void openjournal(Journal &journal);
// At the end of the run: removes the journal when every record is finished, or leaves only
// the unfinished ones in it for the next run.
void closejournal(Journal &journal);
// Puts every change so far on the disk and writes the marks that waited for it: at the end of a
// round, so that a kill later loses none of them.
void journalsettle(Journal &journal);
// The records that are not finished, in the order they were made.
std::vector<JournalRecord *> unfinishedrecords(Journal &journal);

// The records of the ticks a pass is about to handle, numbered here and written at once, so that
// one sync puts them all on the disk before the first change of any; their numbers (0 each
// without a journal: a single module under test, where the calls below do nothing).
std::vector<long> journalticks(Journal &journal, std::vector<JournalRecord> records);
// The tick of record `id` is being handled now: its record becomes the current one.
void journalbegin(Journal &journal, long id);
// The current record's entry values.
void journalvalues(Journal &journal, const EntryValues &values);
// The current record's entry is in the report file `report`.
void journalentry(Journal &journal, const std::string &report);
// The current record's tick file has been moved or deleted (marked only when it has gone).
// `moved` tells that the move or deletion is known to have left nothing behind (copyorrename's
// or dosremove's result); otherwise the disk is looked at.
void journaltickmoved(Journal &journal, bool moved);
// The current record's file replaces the older file `older` (one more), which is about to be
// deleted; its entry leaves the list in the same pass as the new entry comes in.
void journalreplacing(Journal &journal, const std::string &older);
// A hidden file about to be named (an announcement, a list's replacement), and the records
// whose entries it carries.
struct Publishing {
    std::string temporary;
    std::vector<long> ids;
};
// The lists' hidden replacements `listings`, each with the records whose entries it carries,
// are about to replace their lists; and a list's records have had their entries put in place.
void journallisting(Journal &journal, const std::vector<Publishing> &listings);
void journallisted(Journal &journal, const std::vector<long> &ids);
// The record being handled now, 0 for none.
long journalcurrent(const Journal &journal);
// The current record is given up: nothing was done for its tick, which is handled anew.
void journaldropped(Journal &journal);
// A hidden replacement named in the journal is not put in place after all; before it goes.
void journalwithdrawn(Journal &journal, const std::string &temporary);

// The FILE_ID listing `listing` is about to be converted; a conversion of another listing of
// that name, or of this one before it changed, is forgotten.
void journalconverting(Journal &journal, const std::string &listing);
// Entry `entry` (from 0) of it is next; true when an interrupted run made its tick file already.
bool journalconvertingentry(Journal &journal, int entry);
// The tick file of that entry is about to get its name `name`, and has got it.
void journalnaming(Journal &journal, const std::string &name);
void journalnamed(Journal &journal);
// The listing has been removed: its conversion is finished.
void journalconverted(Journal &journal);
// The tick file `path`, written whole as `stamp` tells, is about to be named: until it leaves
// its directory, later runs too take it for the system's own.
void journalowntick(Journal &journal, const std::string &path, const FileStamp &stamp);

// The report file `report` is being announced: its records become the ones announcing.
void journalannouncing(Journal &journal, const std::string &report);
// The announcements `publishing` are about to be named. The files they tell of and the hidden
// files themselves are put in place on the disk first, and one sync puts their lines there.
void journalpublishing(Journal &journal, const std::vector<Publishing> &publishing);
void journalpublished(Journal &journal, const std::vector<long> &ids);
