#pragma once
// Timing of one child process, and the small helpers every measurement of the benchmark shares.
#include <string>
#include <vector>

struct Measure {
    double seconds = 0;    // wall-clock time
    double cpuseconds = 0; // user and system time of the child
    long maxrsskb = 0;
};

// Starts `argv` in `root` with drive C mapped there and its output thrown away, and waits;
// `status` gets the wait status.
Measure runchild(const std::string &root, const std::vector<std::string> &argv, int &status);
// True when the wait status is a normal exit with code 0.
bool succeeded(int status);
// A new empty directory below `work`; ends the benchmark when it cannot be made.
std::string makeroot(const std::string &work);
// The path of this benchmark's own binary.
std::string selfpath();
double median(std::vector<double> values);

// The point systems measured are removed only when the benchmark ends: ext4 passes over inodes
// freed within the last minute when it creates a file, so removing the thousands of messages and
// tick files of one measurement just before the next would slow down that one's creations.
void keepuntilend(const std::string &root);
void removekept();
