// Texts set aside on the disk come back as they were, whether they still wait in the buffer or
// were written; where no unnamed file can be made, none is set aside.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/spillfile.h"

namespace {

TEST(SpillFile, GivesBackEveryTextFromTheBufferAndFromTheDisk) {
    Disk disk;
    SpillFile spill(disk);
    std::vector<std::string> texts;
    std::vector<SpillFile::Place> places;
    // About 300 KB in all: several buffers written, the last one still waiting.
    for (int i = 0; i < 2000; ++i) {
        texts.push_back(std::to_string(i) +
                        std::string(static_cast<std::size_t>(i % 300), 'a' + i % 26) + "\n");
        places.push_back(spill.setaside(texts.back()));
        ASSERT_EQ(places.back().size, texts.back().size()) << i;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Result<std::string> back = spill.bringback(places[i]);
        ASSERT_TRUE(back) << i << ": " << back.failure().reason;
        EXPECT_EQ(*back, texts[i]) << i;
    }
    EXPECT_EQ(spill.setaside("").size, 0u); // nothing to set aside
}

// Many texts at once, close together or far apart, written or still waiting: each as it was.
TEST(SpillFile, GivesBackManyTextsAtOnce) {
    Disk disk;
    SpillFile spill(disk);
    std::vector<std::string> texts;
    std::vector<SpillFile::Place> places;
    for (int i = 0; i < 3000; ++i) {
        // Now and then a long one, which leaves a gap wider than a read takes in.
        std::size_t size = i % 97 == 0 ? 6000 : 20 + static_cast<std::size_t>(i % 200);
        texts.push_back(std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i));
        places.push_back(spill.setaside(texts.back()));
    }
    for (std::size_t step : {1u, 2u, 7u, 50u, 400u}) {
        SCOPED_TRACE("every " + std::to_string(step));
        std::vector<SpillFile::Place> wanted;
        std::vector<std::string> expected;
        for (std::size_t i = step - 1; i < places.size(); i += step) {
            wanted.push_back(places[i]);
            expected.push_back(texts[i]);
        }
        Result<std::vector<std::string>> back = spill.bringback(wanted);
        ASSERT_TRUE(back) << back.failure().reason;
        EXPECT_TRUE(*back == expected);
    }
}

// Once cleared it starts again from nothing.
TEST(SpillFile, StartsAfreshWhenCleared) {
    Disk disk;
    SpillFile spill(disk);
    for (int i = 0; i < 5; ++i) // written out in part
        ASSERT_NE(spill.setaside(std::string(30000, 'a')).size, 0u);
    spill.clear();
    SpillFile::Place place = spill.setaside("BETA1.ZIP 1 Jun-17-1996 Beta.\n");
    EXPECT_EQ(place.offset, 0u);
    Result<std::string> back = spill.bringback(place);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "BETA1.ZIP 1 Jun-17-1996 Beta.\n");
}

class NoUnnamedFiles : public Disk {
  public:
    int openunnamedfile(const std::string &, int, unsigned) override {
        errno = EOPNOTSUPP;
        return -1;
    }
};

TEST(SpillFile, SetsNothingAsideWithoutAnUnnamedFile) {
    NoUnnamedFiles disk;
    SpillFile spill(disk);
    EXPECT_EQ(spill.setaside("ALPHA003.ZIP  3000 Jun-17-1996 New.\n").size, 0u);
}

} // namespace
