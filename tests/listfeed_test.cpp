#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/listfeed.h"
#include "filelist/listpass.h"
#include "platform/dostext.h"
#include "support/testrun.h"

namespace {

const std::string TOP = "\xDA" + std::string(76, '\xC4') + "\xBF\r\n";
const std::string BOTTOM = "\xC0" + std::string(76, '\xC4') + "\xD9\r\n";
const std::string ALPHA = TOP + "\xB3 Area ALPHA \xB3\r\n\xB3 Desc : Alpha \xB3\r\n" + BOTTOM;
const std::string GAMMA = TOP + "\xB3 Area GAMMA \xB3\r\n\xB3 Desc : Gamma \xB3\r\n" + BOTTOM;
const std::string A2 = "ALPHA002.ZIP    2000 Jun-17-1996 Second.\r\n";
const std::string A4 = "ALPHA004.ZIP    4000 Jun-17-1996 Fourth.\r\n"
                       "                                 more of it\r\n";
const std::string A6 = "ALPHA006.ZIP    6000 Jun-17-1996 Sixth.\r\n";
const std::string G1 = "GAMMA001.ZIP     100 Jun-17-1996 Gamma one.\r\n";
const std::string TOTAL = "\r\nTotal amount of bytes : 12100\r\n";

class StringSink : public LineSink {
  public:
    void line(std::string_view L) override { text += L; }
    void end(bool) override {}
    std::string text;
};

std::string withcrlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A file entered into ALPHA between 2 and 4, the entry of 6 removed, and one entered into a new
// section BETA: steps inside their section, before it and done.
std::vector<ListChange> changes() {
    ListChange add3{ListChange::Kind::add, "ALPHA", "ALPHA003.ZIP", "C:\\L.TXT", "", "", 300};
    add3.header = "\xB3 Area ALPHA \xB3\n\xB3 Desc : Alpha \xB3\n\xC0\xC4\xD9\n";
    add3.entry = "ALPHA003.ZIP     300 Jun-17-1996 Third.\n";
    ListChange remove6{ListChange::Kind::remove, "ALPHA", "ALPHA006.ZIP", "C:\\L.TXT", "", "", 0};
    ListChange addbeta{ListChange::Kind::add, "BETA", "BETA1.ZIP", "C:\\L.TXT", "", "", 1};
    addbeta.header = "\xB3 Area BETA \xB3\n\xB3 Desc : Beta \xB3\n\xC0\xC4\xD9\n";
    addbeta.entry = "BETA1.ZIP     1 Jun-17-1996 Beta.\n";
    return {add3, remove6, addbeta};
}

std::vector<const ListChange *> pointers(const std::vector<ListChange> &list) {
    std::vector<const ListChange *> out;
    for (const ListChange &c : list)
        out.push_back(&c);
    return out;
}

// The new list by feeding the file in blocks, straight runs included.
std::string fedinblocks(TestRun &r, const std::vector<ListChange> &steps) {
    FileWriter out;
    EXPECT_TRUE(out.open("C:\\OUT.TXT", WriteMode::truncate, true));
    class WriterSink : public LineSink {
      public:
        explicit WriterSink(FileWriter &f) : file(f) {}
        void line(std::string_view L) override { file.write(L); }
        void end(bool) override {}
        FileWriter &file;
    } sink(out);
    ListPass pass(pointers(steps), sink);
    TextBlockReader list;
    list.open("C:\\L.TXT");
    feedlist(list, pass, &out);
    EXPECT_TRUE(out.close());
    return r.dir.read("OUT.TXT");
}

// The new list by reading the file as DOS text a line at a time through every step.
std::string fedbylines(const std::vector<ListChange> &steps) {
    StringSink sink;
    ListPass pass(pointers(steps), sink);
    TextReader list;
    list.open("C:\\L.TXT");
    std::string L;
    while (list.getline(L))
        pass.first().line(L);
    pass.first().end(list.isopen());
    return withcrlf(sink.text);
}

} // namespace

// Lines copied straight from the file give the bytes that reading it as DOS text and writing the
// lines back gives: carriage returns and NUL bytes dropped wherever they stand, a Ctrl-Z ending
// the text, bare line feeds, no line end at the end, a line longer than a block, and a line end
// split between two blocks.
TEST(ListFeed, BlocksGiveTheBytesOfTheTextReadLineByLine) {
    const std::string plain = A2 + A4 + A6 + GAMMA + G1;
    const std::string longline = "; " + std::string(300 * 1024, 'x') + "\r\n";
    const std::string tosplit = "; " + std::string(256 * 1024 - 3, 'y') + "\r\n";
    const struct {
        const char *name;
        std::string list;
    } cases[] = {
        {"as written", ALPHA + plain + TOTAL},
        {"bare line feeds", ALPHA + "ALPHA002.ZIP    2000 Jun-17-1996 Second.\n" + A4 +
                                "ALPHA006.ZIP    6000 Jun-17-1996 Sixth.\n" + GAMMA + G1 + TOTAL},
        {"carriage return inside lines",
         ALPHA + "ALPHA002.ZIP    2000 Jun\r-17-1996 Second.\r\n" + A4 +
             "ALPHA\r006.ZIP    6000 Jun-17-1996 Sixth.\r\r\n" + GAMMA + G1 + " \r\n" + TOTAL},
        {"NUL bytes", ALPHA + A2 + std::string("\0ALPHA004.ZIP    4000 x\r\n", 25) + A6 + GAMMA +
                          std::string("GAMMA001.ZIP\0     100 y\r\n", 25) + TOTAL},
        {"Ctrl-Z ends the text", ALPHA + A2 + A4 + "ALPHA006.ZIP  \x1a  6000\r\n" + GAMMA + TOTAL},
        {"Ctrl-Z after the total", ALPHA + plain + TOTAL + "\x1a" + A2},
        {"no line end at the end", ALPHA + plain + "\r\nTotal amount of bytes : 12100"},
        {"a line longer than a block", ALPHA + longline + plain + TOTAL},
        {"a line end split between blocks", tosplit + ALPHA + plain + TOTAL},
        {"a NUL after a split line end", tosplit + std::string("\0", 1) + ALPHA + plain + TOTAL},
        {"no total", ALPHA + plain},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestRun r;
        r.dir.write("L.TXT", c.list);
        std::vector<ListChange> steps = changes();
        EXPECT_EQ(fedinblocks(r, steps), fedbylines(steps));
    }
}

// A step that is still looking for its place sees every entry line, also within runs of lines
// that go straight to the output: the entry lands between its neighbours.
TEST(ListFeed, EntryPlacedAmongCopiedLines) {
    TestRun r;
    r.dir.write("L.TXT", ALPHA + A2 + A4 + A6 + TOTAL);
    std::vector<ListChange> steps = {changes()[0]};
    EXPECT_EQ(fedinblocks(r, steps), ALPHA + A2 + "ALPHA003.ZIP     300 Jun-17-1996 Third.\r\n" +
                                         A4 + A6 + "\r\nTotal amount of bytes : 12400\r\n");
}
