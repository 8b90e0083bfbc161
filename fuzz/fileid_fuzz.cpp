// Fuzzes the FILE_ID conversion: checkinbound_file_ids and convert_id_to_tic on a fuzzed
// listing FILE_ID.BBS in the inbound directory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzrun.h"
#include "intake/fileid.h"

// Uses the whole input as the listing's bytes. The scan must come before the conversion, because
// it fills the listings in run.intake that the conversion is then given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzRun r;
    Run &run = r.run;
    Settings &s = run.settings;
    s.set(INBOUND, "C:\\In\\");
    s.set(TICKDEST, "C:\\Tick\\");
    s.set(BADTICKS, "C:\\Bad\\");
    s.set(ADDRESS, "2:240/5832.7");
    s.set(DELETETICK, "N");
    writefile("In/FILE_ID.BBS", std::string_view(reinterpret_cast<const char *>(data), size));

    require(checkinbound_file_ids(run.intake) == 0, "the listing is found");
    require(run.intake.listings.size() == 1, "the listing is taken");
    // The conversion may end early with RunEnded; the checks below apply to that outcome as well,
    // so even a fatal path must leave the tick file closed.
    endsornot([&] { convert_id_to_tic(run.intake); });
    require(!run.intake.idtic.isopen(), "no tick file is left open");
    for (const std::string &name : entries("In"))
        require(name[0] != '.', "no temporary file is left in the inbound directory");
    clearscratch();
    return 0;
}
