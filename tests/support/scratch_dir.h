#pragma once
// A fresh temporary directory for one test, removed with everything in it at the end.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garvelin-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::filesystem::path path(const std::string &relative) const { return root / relative; }

    // Writes a file byte for byte, creating its directories.
    void write(const std::string &relative, const std::string &bytes) const {
        std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string read(const std::string &relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string &relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(path(relative)));
    }
    void mkdir(const std::string &relative) const {
        std::filesystem::create_directories(path(relative));
    }

    std::filesystem::path root;
};

// Maps a drive letter to a host directory for the lifetime of the object.
class DriveMapping {
  public:
    DriveMapping(char letter, const std::filesystem::path &directory)
        : name(std::string("GARVELIN_DRIVE_") + letter) {
        setenv(name.c_str(), directory.c_str(), 1);
    }
    ~DriveMapping() { unsetenv(name.c_str()); }
    DriveMapping(const DriveMapping &) = delete;
    DriveMapping &operator=(const DriveMapping &) = delete;

  private:
    std::string name;
};
