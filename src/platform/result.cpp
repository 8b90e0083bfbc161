/*
 * Turns error numbers into Failures and tells EXDEV apart.
 */
#include "platform/result.h"

#include <cerrno>
#include <cstring>

// Call before anything else can change errno.
Failure systemfailure() {
    return systemfailure(errno);
}

Failure systemfailure(int error) {
    return Failure{std::strerror(error), error};
}

bool crossdevice(const Failure &failure) {
    return failure.error == EXDEV;
}
