#pragma once
// The CHECKCRC case: the CRC-32 of a large file in one streaming read, against a plain read of
// the same file with the same buffer (its I/O floor).
#include <cstdint>
#include <string>

// Writes `megabytes` MiB of pseudo-random bytes.
void writecrcfile(const std::string &path, long megabytes);
// Prints the file's CRC as the program computes it; false when it cannot be read.
bool printcrc(const std::string &path);
// False when the program's CRC of the file differs from a bit-by-bit CRC (files of at most
// 16 MiB are checked; larger ones would take long).
bool crcisbitwisecrc(const std::string &path);
// Reads the file through with the program's buffer size and nothing else.
bool readthrough(const std::string &path);
