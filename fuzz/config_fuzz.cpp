// Fuzzes the configuration reader: readconfigfile on a fuzzed "Garvelin.cfg".
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/configfile.h"
#include "config/directoryend.h"
#include "fuzzrun.h"

namespace {

// The text as the reader sees it: carriage returns and NUL bytes dropped, Ctrl-Z ending it.
std::string astext(const std::uint8_t *data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 26; ++i)
        if (data[i] != '\r' && data[i] != '\0')
            text += static_cast<char>(data[i]);
    return text;
}

// The reader creates the directories of MESSAGEBASE and LOGFILE. A value that begins with a
// separator is absolute on the host and ".." climbs out of drive C, so such inputs are left
// out: the fuzzer must not create directories outside its scratch directory.
bool staysinscratch(const std::string &text) {
    if (text.find("..") != std::string::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool separator = text[i] == '\\' || text[i] == '/';
        char before = i == 0 ? '\n' : text[i - 1];
        if (separator && (before == ' ' || before == '"' || before == '\n'))
            return false;
    }
    return true;
}

bool isdirectorysetting(int slot) {
    return slot == DUPES || slot == INBOUND || slot == TICKDEST || slot == BADTICKS ||
           slot == UNKNOWNAREA || slot == MESSAGEBASE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (!staysinscratch(astext(data, size)))
        return -1;
    FuzzRun r;
    writefile("Garvelin.cfg", std::string_view(reinterpret_cast<const char *>(data), size));
    bool returned = false;
    {
        InScratch here;
        endsornot([&] {
            readconfigfile(r.run.settings, r.run.disk, r.run.console);
            returned = true;
        });
    }
    if (returned) {
        for (int slot = SYSOP; slot <= PKTNAME; ++slot) {
            const std::string &value = r.run.setting(slot);
            require(value.size() <= VALUE_ROOM, "a setting holds at most 79 characters");
            if (isdirectorysetting(slot))
                require(!value.empty() && value.back() == directoryseparator(value),
                        "a directory setting ends with its separator");
        }
        require(r.run.settings.maxmsg >= 1, "the report limit is at least 1");
    }
    clearscratch();
    return 0;
}
