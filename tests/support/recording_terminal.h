#pragma once
// A terminal that draws nothing and records what the run passed to it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

class RecordingTerminal : public Terminal {
  public:
    void show(const Grid &, bool, int, int) override { ++shows; }
    void activity(std::string_view text) override { texts.emplace_back(text); }
    void bell() override { ++bells; }
    void restore() override { ++restores; }

    // Every activity text joined, as the log would hold them.
    std::string all() const {
        std::string joined;
        for (const std::string &text : texts)
            joined += text;
        return joined;
    }

    std::vector<std::string> texts;
    int shows = 0, bells = 0, restores = 0;
};
