#pragma once
// printf-style formatting into a std::string. The format is always a literal, checked by the
// compiler against the arguments; texts that come from settings, tick files, listings or lists
// are only ever passed as arguments.
#include <string>

[[gnu::format(printf, 1, 2)]] std::string format(const char *fmt, ...);
