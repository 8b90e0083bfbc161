#include "run/check.h"

// The check has nothing to report yet: every configuration passes.
int checkconfiguration() {
    return 0;
}
