#pragma once
// The file entry shared by reports and all-files lists.
#include <string>

#include "platform/dostext.h"

struct Run;

// Writes the entry of tick y: name, FILESIZE, FILEDATE and the word-wrapped TICKDESCRIPTION.
void writedescription(Run &run, FileWriter &stream, int y);
// The same entry, appended to `stream`.
void writedescription(Run &run, std::string &stream, int y);
