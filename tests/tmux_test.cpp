// The real program on a real terminal: tmux runs it in an 80x25 window and the screen is read
// back after the run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pointsystem.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace {

// The rows of a captured screen as code points, so that columns can be counted.
std::vector<std::u32string> screenrows(const std::string &utf8) {
    std::vector<std::u32string> rows(1);
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (point == '\n')
            rows.emplace_back();
        else
            rows.back() += point;
    }
    return rows;
}

std::u32string utf32(const std::string &utf8) {
    return screenrows(utf8).front();
}

class Tmux {
  public:
    explicit Tmux(const TempDir &d) : dir(d), socket(d.host("tmux.sock")) {
        dir.write("tmux.conf", "set -g status off\n");
        base = "tmux -S " + shellquote(socket) + " -f " + shellquote(dir.host("tmux.conf"));
    }
    ~Tmux() { shelloutput(base + " kill-server 2>/dev/null"); }
    std::string run(const std::string &arguments) const {
        return shelloutput(base + " " + arguments);
    }

    // Runs garvelin in the directory in an 80x25 window, then `after` in the shell; waits for
    // the program to end and gives its exit code as the shell wrote it. With `during`, calls it
    // with the program's process id once the run has logged its date line.
    std::string rungarvelin(const std::string &after = "",
                            const std::function<void(pid_t)> &during = {}) const {
        std::string script =
            "cd " + shellquote(dir.path()) + " && GARVELIN_DRIVE_C=" + shellquote(dir.path()) +
            " sh -c 'echo $$ > garvelin.pid; exec \"$0\"' " + shellquote(GARVELIN_BINARY) +
            "; echo $? > exitcode; " + after + "sleep 600";
        run("new-session -d -x 80 -y 25 " + shellquote(script));
        if (during) {
            for (int i = 0; i < 200 && dir.read("Garvelin.log").find("Date: ") == std::string::npos;
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            during(std::stoi(dir.read("garvelin.pid")));
        }
        for (int i = 0; i < 200 && !dir.exists("exitcode"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return dir.read("exitcode");
    }

    std::vector<std::u32string> screen() const { return screenrows(run("capture-pane -p")); }

  private:
    const TempDir &dir;
    std::string socket, base;
};

// Expects `text` on the captured screen at 1-based column and row.
void expectat(const std::vector<std::u32string> &rows, int row, int column,
              const std::string &text) {
    std::u32string expected = utf32(text);
    std::u32string found;
    if (rows.size() >= static_cast<std::size_t>(row) &&
        rows[row - 1].size() >= static_cast<std::size_t>(column))
        found = rows[row - 1].substr(column - 1, expected.size());
    EXPECT_TRUE(found == expected) << "row " << row << " column " << column << ": " << text;
}

// The bottom row was cleared, the shell's text after the run ("after") has plain colours there,
// and the cursor is shown below the Activity box.
void expectconsolegivenback(const Tmux &tmux, const std::vector<std::u32string> &rows) {
    EXPECT_TRUE(rows[24] == U"after");
    std::istringstream coloured(tmux.run("capture-pane -p -e"));
    std::string lastrow;
    for (int row = 0; row < 25; ++row)
        std::getline(coloured, lastrow);
    // tmux spells the default colours out; nothing else may stand before the text.
    for (const char *defaults : {"\x1b[39m", "\x1b[49m", "\x1b[0m"})
        for (std::size_t at; (at = lastrow.find(defaults)) != std::string::npos;)
            lastrow.erase(at, std::string(defaults).size());
    EXPECT_EQ(lastrow, "after") << "colours were not given back";
    EXPECT_EQ(tmux.run("display -p '#{cursor_flag} #{cursor_y}'"), "1 24\n");
}

TEST(RealTerminal, ScreenInTmuxAndConsoleGivenBack) {
    if (!commandavailable("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    dir.write("Garvelin.cfg", "; every setting at its default\r\n");
    Tmux tmux(dir);
    ASSERT_EQ(tmux.rungarvelin("printf after; "), "0\n");

    std::vector<std::u32string> rows = tmux.screen();
    ASSERT_GE(rows.size(), 25u);
    expectat(rows, 1, 2, "Orvan Teklund Mariss.");
    expectat(rows, 1, 73, "1:1/1.1");
    expectat(rows, 2, 2, "┌─");
    expectat(rows, 2, 32, " User Settings ");
    expectat(rows, 2, 79, "┐");
    expectat(rows, 3, 2, "│ InBound      :");
    expectat(rows, 3, 19, "C:\\Binkley\\NetFile\\");
    expectat(rows, 3, 57, "AnnounceFiles   :");
    expectat(rows, 3, 75, "Y");
    expectat(rows, 3, 79, "│");
    expectat(rows, 4, 2, "│ BadTicks     :");
    expectat(rows, 4, 19, "C:\\Files\\BadTick\\");
    expectat(rows, 4, 57, "DeleteTick      :");
    expectat(rows, 5, 2, "│ Packet type  :");
    expectat(rows, 5, 19, "C:\\Binkley\\NetMail\\*.msg");
    expectat(rows, 5, 57, "MaxNumber       :");
    expectat(rows, 5, 75, "20");
    expectat(rows, 6, 19, "C:\\Garvelin\\FileEcho.cfg");
    expectat(rows, 6, 57, "AnnouncePerArea :");
    expectat(rows, 7, 19, "C:\\Files\\Pending\\");
    expectat(rows, 7, 57, "Pause           :");
    expectat(rows, 7, 75, "N");
    expectat(rows, 8, 2, "└");
    expectat(rows, 9, 34, " Tick Info ");
    expectat(rows, 10, 4, "Tick File   :");
    expectat(rows, 10, 45, "Area   :");
    expectat(rows, 11, 4, "File name   :");
    expectat(rows, 11, 45, "Status :");
    expectat(rows, 12, 4, "Description :");
    expectat(rows, 16, 79, "┘");
    expectat(rows, 17, 35, " Activity ");
    expectat(rows, 22, 4, "No tick files found in directory : C:\\Files\\Pending\\");
    expectat(rows, 23, 4, "No tick files found in directory : C:\\Binkley\\NetFile\\");
    expectat(rows, 24, 2, "└");

    expectconsolegivenback(tmux, rows);
}

// SIGINT, SIGTERM and SIGHUP in the middle of a run: the run stops at a safe point and gives the
// console back as at a normal end, with 128 + the signal as exit code.
TEST(RealTerminal, ConsoleGivenBackAfterAStopSignal) {
    if (!commandavailable("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    const std::pair<int, std::string> signals[] = {
        {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &[signal, name] : signals) {
        SCOPED_TRACE(name);
        PointSystem point("PAUSE Y\n");
        point.tick("In/ND000001.TIC", "Area NODEDIFF\nFile NODEDIFF.A12\nDesc Weekly diff\n");
        point.file("In/NODEDIFF.A12", "0123456789");
        Tmux tmux(point.dir);
        std::string exitcode =
            tmux.rungarvelin("printf after; ", [signal](pid_t run) { kill(run, signal); });
        EXPECT_EQ(exitcode, std::to_string(128 + signal) + "\n");
        std::string log = point.dir.read("Garvelin.log");
        EXPECT_EQ(log.substr(log.rfind("\r\n")), "\r\nStopped by " + name + ".");
        std::vector<std::u32string> rows = tmux.screen();
        ASSERT_GE(rows.size(), 25u);
        expectat(rows, 9, 34, " Tick Info ");
        expectconsolegivenback(tmux, rows);
    }
}

// A description full of escape sequences is shown as CP437 glyphs in the Tick Info box: the
// screen is not cleared, no alternate screen is switched on, no window title is set.
TEST(RealTerminal, EscapeSequencesInADescriptionAreShownAsGlyphs) {
    if (!commandavailable("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    PointSystem point;
    point.dir.write("In/ESC.TIC", "Area NODEDIFF\r\nFile NODEDIFF.A12\r\n"
                                  "Desc Evil\x1b[2J\x1b]2;pwned\x07\x1b[?1049h end\r\n");
    point.file("In/NODEDIFF.A12", "0123456789");
    Tmux tmux(point.dir);
    ASSERT_EQ(tmux.rungarvelin(), "0\n");
    EXPECT_EQ(point.dir.read("Files/Nodediff/NODEDIFF.A12"), "0123456789");

    std::vector<std::u32string> rows = tmux.screen();
    ASSERT_GE(rows.size(), 25u);
    expectat(rows, 1, 2, "Ann Example");
    expectat(rows, 2, 2, "┌─");
    expectat(rows, 9, 34, " Tick Info ");
    expectat(rows, 10, 18, "ESC.TIC");
    expectat(rows, 12, 4, "Description :");
    expectat(rows, 12, 18, "Evil←[2J←]2;pwned←[?1049h end");
    expectat(rows, 17, 35, " Activity ");
    std::string state = tmux.run("display -p '#{alternate_on}|#{pane_title}'");
    EXPECT_EQ(state.substr(0, 2), "0|") << state;
    EXPECT_EQ(state.find("pwned"), std::string::npos) << state;
}

} // namespace
