/*
 * Gives the fuzz targets their scratch directory and the helpers that work in it, along with input
 * splitting, tick-style text filtering and the property check. The file helpers resolve their
 * relative paths through scratchroot, whose first call makes the directory, so no separate setup
 * call is needed. The directory lasts for the whole process, while clearscratch empties it between
 * inputs.
 */
#include "fuzzrun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "intake/intake.h"
#include "intake/ticklines.h"

namespace fs = std::filesystem;

namespace {

void removescratch() {
    std::error_code ignored;
    fs::remove_all(scratchroot(), ignored);
}

} // namespace

const std::string &scratchroot() {
    static const std::string root = [] {
        std::string pattern = (fs::temp_directory_path() / "garvelin-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so from here on pattern holds the path of
        // the directory actually made.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        setenv("GARVELIN_DRIVE_C", pattern.c_str(), 1);
        return pattern;
    }();
    // Registered after root is constructed: exit handlers and static destructors run in reverse
    // order, so removescratch can still read root.
    static const bool registered = std::atexit(removescratch) == 0;
    (void)registered;
    return root;
}

InScratch::InScratch() : previous(fs::current_path().string()) {
    fs::current_path(scratchroot());
}

InScratch::~InScratch() {
    fs::current_path(previous);
}

void writefile(const std::string &relative, std::string_view bytes) {
    fs::path file = fs::path(scratchroot()) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readfile(const std::string &relative) {
    std::ifstream in(fs::path(scratchroot()) / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> entries(const std::string &relative) {
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error code, a directory that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator(fs::path(scratchroot()) / relative, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

void clearscratch() {
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(scratchroot(), ignored))
        fs::remove_all(entry.path(), ignored);
}

// With count 2, "a\r\nb" gives the lines "a" and "b" and hasrest false, while "a\nb\n" gives the
// same lines with hasrest true and an empty rest.
Fields splitfields(const std::uint8_t *data, std::size_t size, std::size_t count) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    Fields fields;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        fields.lines.emplace_back(line);
        if (end == std::string_view::npos) {
            input = {};
            // Pads the list with empty strings, so callers may index all count lines even on empty
            // input.
            fields.lines.resize(count);
            return fields;
        }
        input.remove_prefix(end + 1);
    }
    fields.rest = input;
    fields.hasrest = true;
    return fields;
}

std::string tickname(const std::string &value, std::size_t room) {
    std::string text;
    for (char c : value)
        if (c != '\0' && c != '\r')
            text += c;
    std::string name;
    addname(name, text, room);
    return name;
}

std::string tickdescription(const std::string &text) {
    std::string description;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0' && c != '\x1a' &&
            description.size() < TICKDESCRIPTION_ROOM)
            description += c;
    return description;
}

void require(bool holds, const char *what) {
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", what);
    // Aborting, unlike an exception, cannot be swallowed by a handler in the code under test, and
    // libFuzzer records the input as a crash.
    std::abort();
}
