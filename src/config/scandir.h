#pragma once
#include <string>

struct Run;

// Makes sure that every directory named in the path exists, creating what is missing. Only
// components followed by a backslash count, so a file path yields its directory chain.
void scandir(Run &run, const std::string &DIRNAME);
