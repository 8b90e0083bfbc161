#pragma once
// Ticks that went bad because their files had not arrived, kept in Garvelin.late in the working
// directory, so that a file arriving later is filed with its tick. A run reads only this file
// and looks only at the names it holds: its cost does not grow with the bad-tick directory.
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/activity.h"
#include "platform/disk.h"

inline constexpr const char *LATE_FILE = "Garvelin.late";

// A tick file in the bad-tick directory and the file it waits for.
struct LateTick {
    std::string tickfilename, filename;
    bool operator==(const LateTick &) const = default;
};

// The late ticks that the file holds; none when it is missing. A line that is not as written
// (cut short by a kill, edited) is skipped.
std::vector<LateTick> readlateticks(Disk &disk, const std::string &path);
// Puts the late ticks in place of the file, whole or not at all; the reason when that failed.
Result<void> writelateticks(Disk &disk, const std::string &path,
                            const std::vector<LateTick> &ticks);

// Remembers the tick before it goes to the bad-tick directory as "File not found.": a kill
// after this leaves either a tick still in the inbound (its entry is dropped by the next
// take-back and made again when it goes bad again) or a tick in the bad-tick directory with its
// entry. An earlier entry of the same tick file, which this tick replaces there, goes.
void rememberlatetick(Disk &disk, Activity &activity, const LateTick &tick);

// Moves each remembered tick whose file is now in the inbound back from the bad-tick directory
// into the inbound, where the scan takes it as if both had just arrived. An entry whose tick
// file has left the bad-tick directory is forgotten; one whose tick's name is taken in the
// inbound waits for a later run.
void takebacklateticks(const Settings &settings, Disk &disk, Activity &activity);
