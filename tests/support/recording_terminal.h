#pragma once
// A terminal for tests that shows nothing and keeps every activity text it is given.
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

class RecordingTerminal : public Terminal {
  public:
    void show(const Grid &, bool, int, int) override {}
    void activity(std::string_view text) override { texts.emplace_back(text); }
    void bell() override {}
    void restore() override {}

    std::vector<std::string> texts;
};
