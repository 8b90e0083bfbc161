/*
 * Passes lines to syslog through an object whose lifetime spans openlog to closelog.
 */
#include "platform/systemlog.h"

#include <string>
#include <syslog.h>

namespace {

class Syslog final : public SystemLog {
  public:
    Syslog() { openlog("garvelin", LOG_PID, LOG_USER); }
    ~Syslog() override { closelog(); }
    Syslog(const Syslog &) = delete;
    Syslog &operator=(const Syslog &) = delete;

    void send(Severity severity, std::string_view line) override {
        // syslog needs a terminated string, which a string_view need not be; "%s" keeps percent
        // signs in the line from being read as formats.
        std::string text(line);
        syslog(severity == Severity::error ? LOG_ERR : LOG_INFO, "%s", text.c_str());
    }
};

} // namespace

std::unique_ptr<SystemLog> opensystemlog() {
    return std::make_unique<Syslog>();
}
