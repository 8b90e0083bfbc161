#pragma once
// The system log (syslog), behind an interface so that tests can take its lines.
#include <memory>
#include <string_view>

enum class Severity { info, error };

class SystemLog {
  public:
    virtual ~SystemLog() = default;
    // Sends one line, without a line end.
    virtual void send(Severity severity, std::string_view line) = 0;
};

// The host's syslog(3) under the ident "garvelin", facility LOG_USER; errors at LOG_ERR, the
// rest at LOG_INFO. Opened when made, closed when destroyed.
std::unique_ptr<SystemLog> opensystemlog();
