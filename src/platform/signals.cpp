#include "platform/signals.h"

#include <csignal>

void ignorefilesizesignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
