// Fuzzes the file entry formatter: writedescription with a fuzzed description, file name and
// size. The input is two lines, file name and size, then the description: one line, or several
// as Ldesc lines and a FILE_ID.DIZ give them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filelist/description.h"
#include "fuzzrun.h"
#include "intake/descriptionlines.h"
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
    const bool severallines = fields.rest.find('\n') + 1 < fields.rest.size();
    const std::string description =
        severallines ? linesdescription(textlines(fields.rest), TICKDESCRIPTION_ROOM)
                     : tickdescription(fields.rest);
    values.description = description;

    FileWriter out;
    require(bool(out.open("C:\\entry.txt", WriteMode::truncate, false)),
            "the entry file can be made");
    writedescription(out, filename, values);
    require(bool(out.close()), "the entry is written");

    // The head in its columns (a name over 12 bytes on a line of its own above it, its name field
    // empty), then the description's words in order: nothing of it is lost.
    std::string entry = readfile("entry.txt");
    const bool longname = filename.size() > 12;
    const std::string nameline = longname ? filename + "\n" : "";
    require(entry.compare(0, nameline.size(), nameline) == 0, "a long name has its own line");
    entry.erase(0, nameline.size());
    std::string head = format("%-12s%8lld%12s ", longname ? "" : filename.c_str(),
                              static_cast<long long>(values.size), "Dec-22-2026");
    require(entry.compare(0, head.size(), head) == 0, "the entry begins with its head");
    require(withoutblanks(entry.substr(head.size())) == withoutblanks(description),
            "the description is kept whole");
    require(!entry.empty() && entry.back() == '\n', "the entry ends with a line feed");
    // Every line after the head's begins under the description column.
    for (std::size_t at = entry.find('\n'); at + 1 < entry.size(); at = entry.find('\n', at + 1))
        require(entry.compare(at + 1, 33, std::string(33, ' ')) == 0,
                "a continuation line begins with 33 blanks");
    clearscratch();
    return 0;
}
