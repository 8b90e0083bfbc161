// The journal reader on any bytes: whatever a hand edit, a cut or garbage leaves, the reader
// keeps only unfinished records and conversions, tells each line it cannot use once and in order,
// and the records it keeps, written out as the compacted journal, read back unchanged and whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzrun.h"
#include "journal/records.h"

namespace {

// A replacement counts as present by a bit of its name, so both outcomes are tried.
bool present(const std::string &path) {
    std::size_t sum = 0;
    for (unsigned char c : path)
        sum += c;
    return sum % 2 == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    JournalText read = readjournal(text, present);

    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    int previous = 0;
    for (int line : read.badlines) {
        require(line > previous && static_cast<std::size_t>(line) <= lines,
                "bad lines are told once each, in order");
        previous = line;
    }

    std::string compacted;
    for (const auto &[id, record] : read.records) {
        require(!record.finished(), "a finished record is kept");
        require(id == record.id && id < read.nextid, "a record's number is not above nextid");
        require(record.listing.empty(), "a replacement is left unsettled");
        compacted += recordlines(record);
    }
    for (const auto &[listing, conversion] : read.conversions) {
        require(!conversion.converted.empty(), "an empty conversion is kept");
        compacted += conversionlines(listing, conversion);
    }
    JournalText again = readjournal(compacted, present);
    require(again.badlines.empty(), "the compacted journal cannot be read whole");
    require(again.records == read.records, "the compacted journal reads back otherwise");
    require(again.conversions == read.conversions, "the conversions read back otherwise");
    return 0;
}
