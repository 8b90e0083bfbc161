/*
 * Creates a temporary directory, enters it and points GARVELIN_DRIVE_C at it, then undoes all this
 * on destruction. The current directory and the environment belong to the whole process, so
 * objects alive at the same time affect each other.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "garvelin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X characters in place, so `pattern` now holds the real name.
    root = pattern;
    previouscwd = fs::current_path().string();
    fs::current_path(root);
    setenv("GARVELIN_DRIVE_C", root.c_str(), 1);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The directory is left before it is removed.
    fs::current_path(previouscwd, ignored);
    unsetenv("GARVELIN_DRIVE_C");
    fs::remove_all(root, ignored);
}

void TempDir::write(const std::string &relative, const std::string &bytes) const {
    fs::path file = host(relative);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::read(const std::string &relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempDir::exists(const std::string &relative) const {
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(host(relative)));
}
