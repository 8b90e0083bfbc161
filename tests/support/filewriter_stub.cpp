// Temporary stand-in for the platform's FileWriter until that branch lands: maps "C:" to
// GARVELIN_DRIVE_C and backslashes to slashes, nothing more.
#include <cstdlib>
#include <string>

#include "platform/dostext.h"

FileWriter::~FileWriter() {
    close();
}

bool FileWriter::open(const std::string &path, WriteMode mode, bool text) {
    std::string host = path;
    // With the drive at /tmp/x, "C:\Out\a.txt" becomes "/tmp/x//Out/a.txt"; POSIX reads the
    // doubled slash as one.
    if (host.size() >= 2 && (host[0] == 'C' || host[0] == 'c') && host[1] == ':') {
        // Without the variable the path leads nowhere, so the open fails instead of writing into
        // the current directory.
        const char *drive = std::getenv("GARVELIN_DRIVE_C");
        host = std::string(drive ? drive : "/nonexistent-drive") + "/" + host.substr(2);
    }
    for (char &c : host)
        if (c == '\\')
            c = '/';
    file = std::fopen(host.c_str(), mode == WriteMode::append ? "ab" : "wb");
    name = path;
    translate = text;
    good = true;
    return file != nullptr;
}

void FileWriter::write(std::string_view bytes) {
    if (!file)
        return;
    for (char c : bytes) {
        // The file is opened in binary mode, so this is where a text file gets its carriage
        // returns.
        if (translate && c == '\n')
            std::fputc('\r', file);
        std::fputc(c, file);
    }
}

void FileWriter::flush() {
    if (file)
        std::fflush(file);
}

bool FileWriter::close() {
    if (!file)
        return true;
    bool closed = std::fclose(file) == 0;
    // Cleared so that the destructor, which also calls close, does not close the stream twice.
    file = nullptr;
    return closed && good;
}
