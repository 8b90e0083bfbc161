#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "filelist/listbytes.h"
#include "filelist/listfeed.h"
#include "filelist/listpass.h"
#include "filelist/listspans.h"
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
    ListChange add3{ListChange::Kind::add, "ALPHA", "ALPHA003.ZIP", "C:\\L.TXT", nullptr, "", 300};
    add3.header = std::make_shared<const std::string>(
        "\xB3 Area ALPHA \xB3\n\xB3 Desc : Alpha \xB3\n\xC0\xC4\xD9\n");
    add3.entry = "ALPHA003.ZIP     300 Jun-17-1996 Third.\n";
    ListChange remove6{
        ListChange::Kind::remove, "ALPHA", "ALPHA006.ZIP", "C:\\L.TXT", nullptr, "", 0};
    ListChange addbeta{ListChange::Kind::add, "BETA", "BETA1.ZIP", "C:\\L.TXT", nullptr, "", 1};
    addbeta.header = std::make_shared<const std::string>(
        "\xB3 Area BETA \xB3\n\xB3 Desc : Beta \xB3\n\xC0\xC4\xD9\n");
    addbeta.entry = "BETA1.ZIP     1 Jun-17-1996 Beta.\n";
    return {add3, remove6, addbeta};
}

// Only entries added: two into ALPHA (one a prefix of names listed, one with a lower-case name)
// and one into BETA, so that the steps looking for their place pass the lines below their names
// without seeing them, and the runs after the places go by without looking at each line.
std::vector<ListChange> addsonly() {
    std::vector<ListChange> steps = changes();
    ListChange add5 = steps[0];
    add5.filename = "alpha005.zip";
    add5.entry = "alpha005.zip     500 Jun-17-1996 Fifth.\n";
    ListChange add0 = steps[0];
    add0.filename = "ALPHA00";
    add0.entry = "ALPHA00          1 Jun-17-1996 Short name.\n";
    return {steps[0], add5, add0, steps[2]};
}

std::vector<const ListChange *> pointers(const std::vector<ListChange> &list) {
    std::vector<const ListChange *> out;
    for (const ListChange &c : list)
        out.push_back(&c);
    return out;
}

// The spans of L.TXT of `spanbytes` bytes, as a read of the list finds them.
std::vector<ListSpan> spansoflist(std::uint64_t spanbytes) {
    SpanRecorder recorder(spanbytes);
    TextBlockReader list;
    list.open("C:\\L.TXT");
    EXPECT_TRUE(eachlistline(
        list,
        [&](std::string_view raw, std::uint64_t at, bool usual) {
            recorder.line(raw, at, usual);
            return true;
        },
        [&](std::string_view bytes, std::uint64_t at) { recorder.bytes(bytes, at); }));
    return recorder.take();
}

// The new list by feeding the file in blocks with `spans` (none: null), and whether the spans
// held.
std::string fedwithspans(TestRun &r, const std::vector<ListChange> &steps,
                         const std::vector<ListSpan> *spans, bool &held) {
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
    held = feedlist(list, pass, &out, spans);
    EXPECT_TRUE(out.close());
    return r.dir.read("OUT.TXT");
}

// The new list by feeding the file in blocks, straight runs included, and when `spanbytes` is
// set, with the list's spans of that length.
std::string fedinblocks(TestRun &r, const std::vector<ListChange> &steps,
                        std::uint64_t spanbytes = 0) {
    std::vector<ListSpan> spans = spanbytes ? spansoflist(spanbytes) : std::vector<ListSpan>();
    bool held = false;
    std::string fed = fedwithspans(r, steps, spanbytes ? &spans : nullptr, held);
    EXPECT_TRUE(held) << "the spans of the list did not hold";
    return fed;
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

// No spans; each line a span of its own; short spans; spans as long as the shortest a read of a
// list makes, and longer than a block.
const std::uint64_t SPAN_LENGTHS[] = {0, 1, 150, 8 * 1024, 300 * 1024};

// Feeds `list` in blocks through both sets of steps, without spans and with spans of each
// length: the bytes are those of reading it line by line.
void expectfedasbylines(const std::string &list) {
    TestRun r;
    r.dir.write("L.TXT", list);
    for (const std::vector<ListChange> &steps : {changes(), addsonly()})
        for (std::uint64_t spanbytes : SPAN_LENGTHS)
            EXPECT_EQ(fedinblocks(r, steps, spanbytes), fedbylines(steps))
                << "spans of " << spanbytes;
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
        expectfedasbylines(c.list);
    }
}

// `count` entries of ALPHA numbered from `first` in steps of 2, each with a continuation line.
std::string alphaentries(int first, int count) {
    std::string out;
    char line[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line,
                      "ALPHA%03d.ZIP    %04d Jun-17-1996 Entry.\r\n%33sand more\r\n", first + 2 * i,
                      first + 2 * i, "");
        out += line;
    }
    return out;
}

// A comment line that makes `before` plus it `length` bytes long.
std::string padding(const std::string &before, std::size_t length) {
    return "; " + std::string(length - before.size() - 4, 'p') + "\r\n";
}

// The lines that a step passes without looking at each of them, and those it must see: lines
// that do not sort (a later name among earlier ones, a line shorter than the names, lower case,
// a 12-character name running into its size), special lines right after a long run, and the
// place of an entry or a special line at the end of a block or across it.
TEST(ListFeed, LinesGoneByWithoutLookingGiveTheBytesOfLookingAtEach) {
    constexpr std::size_t BLOCK = 256 * 1024;
    const std::string head = ALPHA + alphaentries(6, 40);
    const std::string tail = GAMMA + G1 + TOTAL;
    const std::string longrun = ALPHA + alphaentries(6, 3000);
    const std::string atend = "ALPHA004.ZIP     400 Jun-17-1996 At the block's end.\r\n";
    const std::string before = padding("", BLOCK - atend.size()) + ALPHA;
    const struct {
        const char *name;
        std::string list;
    } cases[] = {
        {"sorted", head + tail},
        {"a later name among earlier ones",
         ALPHA + "ALPHA001.ZIP 1 x\r\nALPHA009.ZIP 9 x\r\nALPHA002.ZIP 2 x\r\n" + tail},
        {"a line shorter than the names", ALPHA + "ALPHA\r\nALPHA0\r\nALPHA002.ZIP 2 x\r\n" + tail},
        {"lower case",
         ALPHA + "alpha002.zip 2 x\r\nalpha003.zip 3 x\r\nalpha004.zip 4 x\r\n" + tail},
        {"twelve characters run into the size",
         ALPHA + "ALPHA003.ZIP12345678 Jun-17-1996 x\r\nALPHA005.ZIP12345678 y\r\n" + tail},
        {"the file listed already", ALPHA + "ALPHA002.ZIP 2 x\r\nALPHA003.ZIP 3 old\r\n" + tail},
        {"special lines after a long run",
         longrun + "\r\n; comment\r\nmore\r\nTotal amount of bytes : 7\r\n" + tail},
        {"a bare line feed after a long run", longrun + "ALPHA999.ZIP 9 bare\n" + tail},
        {"a border after a long run", longrun + TOP + "\xB3 Area BETA \xB3\r\n" + tail},
        {"the place at the end of a block", before + atend + alphaentries(6, 2) + tail},
        {"the place across a block's end",
         padding("", BLOCK - 10) + ALPHA + atend + alphaentries(6, 2) + tail},
        {"a total at the end of a block",
         padding("", BLOCK - TOTAL.size()) + ALPHA + TOTAL + GAMMA + G1},
        {"an empty line across a block's end", padding("", BLOCK - 1) + ALPHA + head + tail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectfedasbylines(c.list);
    }
}

// The names below which lines go straight through: the lowest of the steps looking for their
// place, none while a removal looks at every line, and none once no step looks.
TEST(ListFeed, GateBelowTheLowestNameOfTheStepsLooking) {
    std::vector<ListChange> adds = addsonly();
    StringSink sink;
    ListPass pass(pointers(adds), sink);
    EXPECT_EQ(pass.gate().quiet, Quiet::no); // nothing seen yet
    for (std::string_view line : {"; comment\n", "\xDA\xC4\xC4\n", "\xB3 Area ALPHA \xB3\n",
                                  "\xB3 Desc : Alpha \xB3\n", "\xC0\xC4\xD9\n"})
        pass.first().line(line);
    ASSERT_EQ(pass.gate().quiet, Quiet::continuations);
    ASSERT_NE(pass.gate().below, nullptr);
    EXPECT_EQ(*pass.gate().below, "ALPHA00");

    std::vector<ListChange> mixed = changes();
    ListPass withremoval(pointers(mixed), sink);
    for (std::string_view line :
         {"\xDA\xC4\xC4\n", "\xB3 Area ALPHA \xB3\n", "\xB3 Desc : Alpha \xB3\n", "\xC0\xC4\xD9\n"})
        withremoval.first().line(line);
    EXPECT_EQ(withremoval.gate().quiet, Quiet::continuations);
    EXPECT_EQ(withremoval.gate().below, nullptr);
}

// Which lines sort before a name: a difference below it within the name and before the line's
// end, ignoring case; never a continuation line, a border or a line that may name the file.
TEST(ListFeed, SortsBefore) {
    const struct {
        const char *line;
        const char *name;
        bool before;
    } cases[] = {
        {"ALPHA002.ZIP 1\r\n", "ALPHA003.ZIP", true},
        {"alpha002.zip 1\r\n", "ALPHA003.ZIP", true},
        {"ALPHA002.ZIP 1\r\n", "alpha003.zip", true},
        {"ALPHA004.ZIP 1\r\n", "ALPHA003.ZIP", false},
        {"ALPHA003.ZIP 1\r\n", "ALPHA003.ZIP", false},
        {"ALPHA003.ZIP12345678\r\n", "ALPHA003.ZIP", false},
        {"ALPHA\r\n", "ALPHA003.ZIP", false},
        {"ALPHA\n", "ALPHA003.ZIP", false},
        {"ALPHA00 1\r\n", "ALPHA003.ZIP", true},
        {"ALPHA003.ZIP 1\r\n", "ALPHA00", false},
        {"   continued\r\n", "ALPHA003.ZIP", false},
        {"\xC0\xC4\xC4\xD9\r\n", "\xFF", false},
        {"A!\xC4 1\r\n", "B", false},
        {"; comment\r\n", "ALPHA003.ZIP", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sortsbefore(c.line, c.name), c.before) << c.line << " / " << c.name;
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

// A pass given the spans that a read found in a list that has been rewritten since gives the
// bytes of looking at each line of the list as it is now, whatever the spans say, with spans
// shorter and longer than a block: lines that a step must see put in place of plain lines (a
// total, an area's header, an empty line), a bare line feed, a NUL byte, and the list cut short
// or made longer. A span that differs is found so before the pass relies on it.
TEST(ListFeed, SpansOfAListRewrittenSinceItsReadGiveTheBytesOfLookingAtEachLine) {
    const std::string entries = alphaentries(6, 4000); // more than a block
    const std::string list = ALPHA + entries + GAMMA + G1 + TOTAL;
    // Same-size replacements for a stretch of lines in the middle and near the end.
    const std::size_t middle = ALPHA.size() + entries.find("ALPHA4006.ZIP");
    const std::size_t late = ALPHA.size() + entries.find("ALPHA7906.ZIP");
    const std::string entry = "ALPHA4006.ZIP    4006 Jun-17-1996 Entry.\r\n";
    ASSERT_EQ(list.compare(middle, entry.size(), entry), 0);
    auto replaced = [&](std::size_t at, const std::string &bytes) {
        return list.substr(0, at) + bytes + list.substr(at + bytes.size());
    };
    auto padded = [&](const std::string &line) {
        return line + std::string(entry.size() - line.size() - 2, ' ') + "\r\n";
    };
    const struct {
        const char *name;
        std::string rewritten;
        bool samesize;
    } cases[] = {
        {"a total", replaced(middle, padded("Total amount of bytes : 7")), true},
        {"a total late", replaced(late, padded("Total amount of bytes : 7")), true},
        {"an area's header", replaced(middle, padded("\xB3 Area BETA \xB3")), true},
        {"an empty line", replaced(middle, "\r\n" + padded("; comment")), true},
        {"a bare line feed", replaced(middle, entry.substr(0, entry.size() - 2) + " \n"), true},
        {"a NUL byte", replaced(middle + 20, std::string(1, '\0')), true},
        {"cut short", list.substr(0, list.size() - 3000), false},
        {"made longer", list.substr(0, middle) + "\r\n" + list.substr(middle), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.rewritten.size() == list.size(), c.samesize);
        for (const std::vector<ListChange> &steps : {changes(), addsonly()}) {
            for (std::uint64_t spanbytes : SPAN_LENGTHS) {
                SCOPED_TRACE("spans of " + std::to_string(spanbytes));
                TestRun r;
                r.dir.write("L.TXT", list);
                std::vector<ListSpan> spans = spansoflist(spanbytes);
                r.dir.write("L.TXT", c.rewritten);
                bool held = true;
                EXPECT_EQ(fedwithspans(r, steps, spanbytes ? &spans : nullptr, held),
                          fedbylines(steps));
                // Past the steps' places, every step hands on plain lines: the span of the lines
                // replaced, plain when it is short, is taken only if its bytes are the same.
                if (c.samesize && spanbytes > 0 && spanbytes <= 8 * 1024) {
                    EXPECT_FALSE(held);
                }
            }
        }
    }
}

// Random lists (entries in and out of order, in any case, continuation lines, comments, empty
// lines, borders, with a total or without) and random changes: the spans that go by without
// their lines being looked at give the bytes of looking at each line.
TEST(ListFeed, SpansGoneByGiveTheBytesOfLookingAtEachLine) {
    static const char *const names[] = {"A.ZIP", "ALPHA002.ZIP", "alpha003.zip", "ALPHA0",
                                        "B.ZIP", "ZZZZZZZZ.ZZZ", "ALPHA00.ZIP",  "M"};
    static const char *const extras[] = {"\r\n", "; comment\r\n", "   more\r\n",
                                         "\xC0\xC4\xC4\xD9\r\n", "  \xC4 odd\r\n"};
    std::mt19937 random(21);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::string list = ALPHA;
        char line[96];
        for (int i = 0, n = static_cast<int>(random() % 60); i < n; ++i) {
            if (random() % 4 == 0)
                std::snprintf(line, sizeof line, "%s %u x\r\n", names[random() % 8], i);
            else
                std::snprintf(line, sizeof line, "alpha%03d.zip %d y\r\n%33scont\r\n", i * 2, i,
                              "");
            list += line;
            if (random() % 10 == 0)
                list += extras[random() % 5];
        }
        list += GAMMA + G1;
        if (random() % 3 != 0)
            list += TOTAL;
        TestRun r;
        r.dir.write("L.TXT", list);
        std::vector<ListChange> steps;
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) {
            ListChange c = changes()[random() % 3];
            c.filename =
                random() % 2 ? names[random() % 8] : "alpha0" + std::to_string(random() % 99);
            c.entry = c.filename + "     1 Jun-17-1996 Random.\n";
            steps.push_back(c);
        }
        EXPECT_EQ(fedinblocks(r, steps, 1 + random() % 300), fedbylines(steps));
    }
}

namespace {

// The text after one pass of `steps` over `list` (text lines, each with its line feed).
std::string passed(const std::string &list, const std::vector<const ListChange *> &steps) {
    StringSink sink;
    ListPass pass(steps, sink);
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = std::min(list.find('\n', at), list.size() - 1) + 1;
        pass.first().line(std::string_view(list).substr(at, end - at));
        at = end;
    }
    pass.first().end(true);
    return sink.text;
}

} // namespace

// A pass of many changes gives the text of applying them one by one, one pass each: lines go
// past the steps that hand them on, names beginning with t or T among them (only a total line
// is one that every step must see), entries replaced, removed and entered in new sections.
TEST(ListPass, ManyChangesGiveTheTextOfApplyingThemOneByOne) {
    const char *names[] = {"T0001.ZIP",    "T0003.ZIP", "TEA.ZIP",   "tools.zip", "ALPHA003.ZIP",
                           "ALPHA002.ZIP", "ZULU.ZIP",  "Total.ZIP", "A.ZIP",     "alpha004.zip"};
    const char *areas[] = {"ALPHA", "ALPHA", "ALPHA", "BETA", "GAMMA", "OMEGA"};
    const std::string list =
        "; A list\n\xDA\xC4\xBF\n\xB3 Area ALPHA \xB3\n\xB3 Desc : Alpha \xB3\n"
        "\xC0\xC4\xD9\nALPHA002.ZIP    2000 Jun-17-1996 Second.\n"
        "TEA.ZIP          10 Jun-17-1996 Tea.\n"
        "                                 more tea\n"
        "tools.zip        20 Jun-17-1996 Tools.\n"
        "\xDA\xC4\xBF\n\xB3 Area GAMMA \xB3\n\xB3 Desc : Gamma \xB3\n\xC0\xC4\xD9\n"
        "T0002.ZIP         5 Jun-17-1996 Gamma T.\n"
        "\nTotal amount of bytes : 2035\n";
    std::mt19937 random(26);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<ListChange> changes;
        for (int i = 0, n = 5 + static_cast<int>(random() % 30); i < n; ++i) {
            ListChange c;
            c.areaname = areas[random() % 6];
            c.filename = names[random() % 10];
            c.allfiles = "C:\\L.TXT";
            if (random() % 8 == 0) {
                c.kind = ListChange::Kind::remove;
            } else {
                c.header = std::make_shared<const std::string>(
                    "\xB3 Area " + c.areaname.str() +
                    " \xB3\n\xB3 Desc : New \xB3\n\xC0\xC4\xD9\n");
                c.size = 1 + i;
                c.entry = c.filename + "     " + std::to_string(c.size) + " Jun-17-1996 No. " +
                          std::to_string(i) + ".\n" +
                          (i % 3 ? "" : std::string(33, ' ') + "more\n");
            }
            changes.push_back(c);
        }
        std::string onebyone = list;
        for (const ListChange &c : changes)
            onebyone = passed(onebyone, {&c});
        EXPECT_EQ(passed(list, pointers(changes)), onebyone);
    }
}
