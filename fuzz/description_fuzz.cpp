// Fuzzes the file entry formatter: writedescription with a fuzzed description, file name and
// size. The input is two lines, file name and size, then the description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filelist/description.h"
#include "fuzzrun.h"
#include "intake/intake.h"
#include "platform/format.h"

namespace {

std::string withoutblanks(const std::string &text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\n')
            kept += c;
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Fields fields = splitfields(data, size, 2);
    FuzzRun r;
    const std::string &filename = fields.lines[0];
    EntryValues values;
    values.size = std::strtoll(fields.lines[1].c_str(), nullptr, 10);
    values.date = "Dec-22-2026";
    const std::string description = tickdescription(fields.rest);
    values.description = description;

    FileWriter out;
    require(bool(out.open("C:\\entry.txt", WriteMode::truncate, false)),
            "the entry file can be made");
    writedescription(out, filename, values);
    require(bool(out.close()), "the entry is written");

    // The head in its columns, then the description's words in order: nothing of it is lost.
    std::string entry = readfile("entry.txt");
    std::string head = format("%-12s%8lld%12s ", filename.c_str(),
                              static_cast<long long>(values.size), "Dec-22-2026");
    require(entry.compare(0, head.size(), head) == 0, "the entry begins with its head");
    require(withoutblanks(entry.substr(head.size())) == withoutblanks(description),
            "the description is kept whole");
    require(!entry.empty() && entry.back() == '\n', "the entry ends with a line feed");
    clearscratch();
    return 0;
}
