#pragma once
// How a directory text of the configuration or the file-area list is ended, so that a file name
// can be put directly behind it: a text written the Linux way ("/" and no "\") with "/", every
// other (DOS-style) text with a backslash.
#include <string>

bool linuxstyle(const std::string &directory);
// The separator that ends `directory`: "/" for a Linux-style text, a backslash otherwise.
char directoryseparator(const std::string &directory);
