/*
 * Prefers a long name from the tick whose file is really in the directory being processed, then
 * judges whichever name was taken.
 */
#include "intake/arrivedname.h"

#include "intake/ticklines.h"
#include "platform/dosfs.h"
#include "platform/dosname.h"

namespace {

bool arrived(Intake &intake, const std::string &name) {
    return usablelongname(name) && dospresent(intake.disk, intake.workdir() + name, true);
}

} // namespace

void takearrivedname(Intake &intake, Tick &tick) {
    bool longnames = intake.settings.on(LONGNAMES);
    if (longnames && arrived(intake, tick.lfile))
        tick.filename = tick.lfile;
    else if (longnames && arrived(intake, tick.fullname))
        tick.filename = tick.fullname;
    tick.namefault = namefault(tick.filename, longnames);
    // Replaced only after the check: a '?' put in first would hide the control byte.
    if (tick.namefault != NameFault::none)
        tick.filename = shownname(tick.filename);
}
