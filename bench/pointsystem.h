#pragma once
// A large point system for the benchmark: by default 149 ticks over 20 areas (140 tick files and
// a FILE_ID listing of 9 entries), a file-area list of 500 areas, an all-files list of `entries`
// entries for every touched area, 5,000 stored messages and 5,000 GRVL tick files in the bad-tick
// directory. Drive C is the root directory; Garvelin.cfg lies there. The same sizes always give
// the same tree, byte for byte.
#include <string>
#include <vector>

struct BenchSizes {
    long entries = 1000;   // entries in each touched all-files list
    int messages = 5000;   // stored messages already in the message base
    int grvlfiles = 5000;  // GRVL tick files already in the bad-tick directory
    int tickfiles = 140;   // tick files in the inbound, spread over the 19 areas besides FILE_ID
    int fileidentries = 9; // entries of the FILE_ID listing (0: no listing)
    int rounds = 1;        // the ROUNDS setting (0: until no tick is left)
    bool sync = true;      // the SYNC setting
};

// The files every run reads besides the ticks, the log it appends to and its lock file, below
// the root.
inline constexpr const char *CONFIG_FILE = "Garvelin.cfg";
inline constexpr const char *AREA_LIST_FILE = "Garvelin/FileEcho.cfg";
inline constexpr const char *LOG_FILE = "Logs/Garvelin.log";
inline constexpr const char *LOCK_FILE = "Garvelin.lck";

// What a run of the program has to do with one tick, in host paths below the root.
struct BenchTick {
    std::string area;
    std::string file, filedestination; // the arrived file and where it goes
    std::string tick, tickdestination; // its tick file and where it goes ("" for FILE_ID ones)
    std::string list;                  // the area's all-files list
    std::string entry;                 // the list entry of the file, about as the program makes it
};

// Writes the point system into the empty directory `root`; returns the ticks in the order the
// program handles them (area name, then file name).
std::vector<BenchTick> generatepointsystem(const std::string &root, const BenchSizes &sizes);

// Lines of `list` that begin an entry of the bench's making (for checking a run's result).
long countentries(const std::string &listpath);
// Checks that a run did all of its work: every file in its area, every tick file in the tick
// directory, every list one entry longer per file.
bool checkfiled(const std::string &root, const std::vector<BenchTick> &ticks, long entries);
