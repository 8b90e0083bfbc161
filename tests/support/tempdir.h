#pragma once
// A fresh temporary directory per test, made the current directory and mapped as drive C.
#include <string>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return root; }
    // Host path of a file below the directory ("a/b.txt").
    std::string host(const std::string &relative) const { return root + "/" + relative; }
    void write(const std::string &relative, const std::string &bytes) const;
    std::string read(const std::string &relative) const;
    bool exists(const std::string &relative) const;

  private:
    std::string root;
    std::string previouscwd;
};
