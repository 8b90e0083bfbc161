// Fuzzes the FILE_ID.DIZ reader: readfileiddiz on a fuzzed archive file. Whatever the archive,
// the description is nothing or 1..FILE_ID_DIZ_ROOM bytes, and nothing is written beside it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzrun.h"
#include "platform/archivediz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    writefile("archive", std::string_view(reinterpret_cast<const char *>(data), size));
    std::optional<std::string> description = readfileiddiz(scratchroot() + "/archive");
    require(!description || (!description->empty() && description->size() <= FILE_ID_DIZ_ROOM),
            "a description holds 1 to FILE_ID_DIZ_ROOM bytes");
    require(entries("") == std::vector<std::string>{"archive"},
            "nothing but the archive is in the directory");
    clearscratch();
    return 0;
}
