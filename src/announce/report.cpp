/*
 * Hands a report on piece by piece; end of file and read error both end the loop, and failed()
 * tells them apart.
 */
#include "announce/report.h"

#include "announce/fields.h"
#include "platform/dostext.h"

bool readreport(TextReader &report, const std::function<void(const std::string &)> &line) {
    std::string piece;
    while (report.getline(piece, BODY_ROOM)) {
        dropnewline(piece);
        line(piece);
    }
    return !report.failed();
}
