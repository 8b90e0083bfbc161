#pragma once
// The file entry shared by reports and all-files lists.
#include <string>

#include "journal/journalstate.h"
#include "platform/dostext.h"

// Writes the entry of the file `filename`: its name, size, date and word-wrapped description.
void writedescription(FileWriter &stream, const std::string &filename, const EntryValues &values);
// The same entry, appended to `stream`.
void writedescription(std::string &stream, const std::string &filename, const EntryValues &values);
