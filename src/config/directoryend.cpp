/*
 * Picks a directory's end by the separators in it; with both kinds or none, DOS-style applies.
 */
#include "config/directoryend.h"

bool linuxstyle(const std::string &directory) {
    return directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
}

char directoryseparator(const std::string &directory) {
    return linuxstyle(directory) ? '/' : '\\';
}
