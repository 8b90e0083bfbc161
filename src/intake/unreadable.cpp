#include "intake/unreadable.h"

#include <algorithm>

#include "platform/format.h"

void leaveunreadableticks(Intake &intake) {
    auto unreadable = [](const Tick &tick) { return !tick.opened || tick.readfailed; };
    for (const Tick &tick : intake.ticks)
        if (unreadable(tick))
            printfailure(
                intake.activity,
                format("\nCould not read tick file %s%s (%s), it is left for the next run.",
                       intake.workdir().c_str(), tick.tickfilename.c_str(),
                       tick.readerror.c_str()));
    std::erase_if(intake.ticks, unreadable);
}
