#pragma once
// Moving a file or a tick file, recording FILEDATE and FILESIZE of a described file.
#include <string>

struct Run;

// TYPEFILE 1: the tick file itself; 0: the file that tick x describes.
void copyorrename(Run &run, const std::string &SOURCE, const std::string &TARGET, int TYPEFILE,
                  int x);
