#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// A text that many queued changes hold (an area name, a list path): one copy shared by those that
// are given the same one, read as a string.
class SharedText {
  public:
    SharedText() = default;
    SharedText(std::shared_ptr<const std::string> shared) : text(std::move(shared)) {}
    SharedText(std::string own) : text(std::make_shared<const std::string>(std::move(own))) {}
    SharedText(const char *own) : SharedText(std::string(own)) {}
    const std::string &str() const {
        static const std::string none;
        return text ? *text : none;
    }
    operator const std::string &() const { return str(); }
    const char *c_str() const { return str().c_str(); }
    friend bool operator==(const SharedText &a, const std::string &b) { return a.str() == b; }

  private:
    std::shared_ptr<const std::string> text;
};

// A change to an all-files list, with the texts it writes made beforehand.
struct ListChange {
    enum class Kind { add, remove };
    Kind kind = Kind::add;
    SharedText areaname;
    std::string filename;
    // For an entry added: the list's path as configured (a new list's first comment line), the
    // box of the area (header line, description line, bottom border), the entry and its size.
    SharedText allfiles;
    std::shared_ptr<const std::string> header; // one text for the entries of an area (none: "")
    std::string entry;
    std::int64_t size = 0;

    const std::string &headertext() const {
        static const std::string none;
        return header ? *header : none;
    }
};
