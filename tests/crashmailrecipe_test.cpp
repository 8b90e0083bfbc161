// The README's crashmail recipes run as written: its own lines (the directories, crashmail's
// configuration, Garvelin.cfg, the command after the mailer) with /srv/fido moved to a temporary
// directory, over 20 runs, five at a time within one second; every announcement is tossed or
// stored exactly once. Skipped when crashmail or faketime is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/crashmail.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// The indented blocks of the README's section on mail processors, without their indent.
std::vector<std::string> recipeblocks() {
    std::ifstream readme(GARVELIN_SOURCE_DIR "/README.md");
    std::vector<std::string> blocks;
    std::string line, block;
    bool insection = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0)
            insection = line == "## Handing the announcements to a mail processor";
        if (insection && line.rfind("    ", 0) == 0) {
            block += line.substr(4) + "\n";
            continue;
        }
        if (!block.empty())
            blocks.push_back(block);
        block.clear();
    }
    return blocks;
}

std::string replaceall(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

struct Recipe {
    const char *name;
    const char *pktline; // the line of Garvelin.cfg that tells the recipe's block
    const char *command; // the crashmail command of its line after the mailer
    const char *area;    // where the announcements end up
};

class CrashmailRecipe : public testing::TestWithParam<Recipe> {
  protected:
    void SetUp() override {
        if (!CrashmailSite::installed() || !commandavailable("faketime"))
            GTEST_SKIP() << "crashmail or faketime is not installed";
        blocks = recipeblocks();
    }

    // The first README block that `fits`, with /srv/fido moved to the test's directory.
    std::string block(const std::function<bool(const std::string &)> &fits) {
        for (const std::string &b : blocks)
            if (fits(b))
                return replaceall(b, "/srv/fido", dir.path());
        ADD_FAILURE() << "the README has no such block";
        return "";
    }

    void arrive(const std::string &tick, const std::string &area, const std::string &file) {
        dir.write("inbound/" + tick, "Area " + area + "\r\nFile " + file +
                                         "\r\nOrigin 2:280/1\r\nDesc " + file + "\r\n");
        dir.write("inbound/" + file, "bytes of " + file);
    }

    TempDir dir;
    std::vector<std::string> blocks;
};

bool startswith(const std::string &text, const std::string &start) {
    return text.rfind(start, 0) == 0;
}

// The stored messages of a directory (any order).
std::vector<StoredMessage> messagesin(const std::string &directory) {
    std::vector<StoredMessage> found;
    for (const auto &entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".msg")
            found.push_back(readstoredmessage(entry.path().string()));
    return found;
}

std::string msgid(const std::string &text) {
    std::size_t at = text.find("\x01MSGID: ");
    return at == std::string::npos ? "" : text.substr(at, text.find('\r', at) - at);
}

TEST_P(CrashmailRecipe, EveryAnnouncementOnceOverTwentyRuns) {
    const Recipe &recipe = GetParam();
    std::string mkdir = block([](const std::string &b) { return startswith(b, "mkdir -p "); });
    mkdir.pop_back(); // the block's line end
    ASSERT_EQ(shelloutput(mkdir + " && echo made"), "made\n");
    std::ofstream(dir.host("crashmail.prefs"))
        << block([](const std::string &b) { return startswith(b, "SYSOP "); });
    std::ofstream(dir.host("garvelin/Garvelin.cfg")) << block([&](const std::string &b) {
        return startswith(b, "ADDRESS ") && b.find(recipe.pktline) != std::string::npos;
    });
    std::string command = block([&](const std::string &b) {
        return startswith(b, "garvelin -C ") && b.find(recipe.command) != std::string::npos;
    });
    ASSERT_FALSE(command.empty());
    command.pop_back();
    command = shellquote(GARVELIN_BINARY) + command.substr(std::string("garvelin").size());
    // The point's own file area, in the file-area list's default place.
    dir.write("garvelin/Garvelin/FileEcho.cfg", "NODEDIFF \"Nodelist\" " + dir.path() +
                                                    "/files/nodediff/ " + dir.path() +
                                                    "/files/ALLFILES.LST\r\n");

    std::map<std::string, int> announced; // file name -> runs expected to announce it once
    for (int run = 0; run < 20; ++run) {
        std::string n = std::to_string(run);
        arrive("ND" + n + ".TIC", "NODEDIFF", "ND" + n + ".ZIP");
        announced["ND" + n + ".ZIP"] = 1;
        if (run % 3 == 0) { // a second announcement in the run: a file of an unknown area
            arrive("UN" + n + ".TIC", "UNLISTED", "UN" + n + ".ZIP");
            announced["UN" + n + ".ZIP"] = 1;
        }
        std::string second = std::to_string(12 + run / 5); // five runs in each second
        std::string output = shelloutput(
            "cd " + shellquote(dir.path()) +
            " && env -u GARVELIN_DRIVE_C NO_FAKE_STAT=1 ASAN_OPTIONS=verify_asan_link_order=0 "
            "faketime -f '2026-12-22 10:11:" +
            second + "' sh -c " + shellquote(command) + " </dev/null; echo \"exit $?\"");
        ASSERT_TRUE(output.ends_with("\nexit 0\n")) << run << ": " << output;
    }

    std::map<std::string, int> found;
    std::set<std::string> msgids;
    int ours = 0;
    for (const StoredMessage &m : messagesin(dir.host(recipe.area))) {
        if (m.from != "Garvelin v1.00")
            continue;
        ++ours;
        EXPECT_TRUE(msgids.insert(msgid(m.text)).second) << msgid(m.text);
        for (auto &[file, count] : announced)
            if (m.text.find(file + " ") != std::string::npos)
                ++found[file];
    }
    EXPECT_EQ(ours, 20 + 7);
    for (const auto &[file, count] : announced)
        EXPECT_EQ(found[file], 1) << file;
    EXPECT_TRUE(messagesin(dir.host("echo/bad")).empty());
    for (const auto &entry : fs::directory_iterator(dir.host("inbound")))
        EXPECT_NE(entry.path().extension(), ".pkt") << entry.path(); // every packet tossed
    // No packet name came twice, though each was gone before the next run (crashmail's log).
    std::ifstream log(dir.host("crashmail/crashmail.log"));
    std::set<std::string> packets;
    int tossed = 0;
    for (std::string line; std::getline(log, line);)
        if (std::size_t at = line.find(" Tossing ");
            at != std::string::npos && line.find(".pkt ", at) != std::string::npos) {
            ++tossed;
            EXPECT_TRUE(packets.insert(line.substr(at + 9, 12)).second) << line;
        }
    EXPECT_EQ(tossed, std::string(recipe.command) == " TOSS" ? 20 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Readme, CrashmailRecipe,
    testing::Values(Recipe{"Packet", "PKT         Y", " TOSS", "echo/garvelin"},
                    Recipe{"StoredMessages", "PKT         N", " SCAN", "netmail"}),
    [](const testing::TestParamInfo<Recipe> &info) { return info.param.name; });

} // namespace
