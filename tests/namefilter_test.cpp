#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/namefilter.h"

namespace {

// What the filter answers for the names of a list's lines and of the entries queued for it
// (compared ignoring case, short and long ones, one a prefix of another), for other names, and
// for a list it does not stand for or cannot tell about.
TEST(NameFilter, SaysForCertainWhichNamesAListDoesNotHold) {
    NameFilter names;
    const std::string list = "C:\\L.TXT", other = "C:\\M.TXT";
    EXPECT_TRUE(names.mayhold(list, "README.TXT")); // not read yet
    names.start(list, std::nullopt);
    for (const char *field : {"a0012345.zip", "ab", "README.T", "LONGNAME12345678"})
        names.addlisted(list, field);
    names.seal(list);
    names.start(other, std::nullopt);
    names.addlisted(other, "README.TXT");
    names.seal(other);
    names.addqueued(list, "NEW.ZIP");
    const struct {
        const char *field;
        bool mayhold;
    } cases[] = {
        {"A0012345.ZIP", true},
        {"a0012345.ZIP", true},
        {"AB", true},
        {"README.TXT", false},
        {"README.TX", false},
        {"longname12345678", true},
        {"LONGNAME12345679", false},
        {"new.zip", true},
        {"README.T", true},
        {"A", false},
        {"A0012345.ZIP2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names.mayhold(list, c.field), c.mayhold) << c.field;
    // Each list holds its own names.
    EXPECT_TRUE(names.mayhold(other, "README.TXT"));
    EXPECT_FALSE(names.mayhold(other, "A0012345.ZIP"));

    names.cannottell(list);
    EXPECT_TRUE(names.mayhold(list, "README.TXT"));
    names.forget(other);
    EXPECT_FALSE(names.stands(other));
    EXPECT_TRUE(names.mayhold(other, "A0012345.ZIP"));
}

// A large list: every name read or queued is held, and nearly no other name seems to be.
TEST(NameFilter, KeepsEveryNameOfALargeList) {
    NameFilter names;
    const std::string list = "C:\\L.TXT";
    names.start(list, std::nullopt);
    auto name = [](int i) { return "F" + std::to_string(1000000 + i) + ".ZIP"; };
    for (int i = 0; i < 100000; i += 2)
        names.addlisted(list, name(i));
    names.seal(list);
    for (int i = 100001; i < 110000; i += 2)
        names.addqueued(list, name(i));
    int others = 0;
    for (int i = 0; i < 110000; ++i) {
        bool held = i % 2 == 0 ? i < 100000 : i > 100000;
        if (held)
            ASSERT_TRUE(names.mayhold(list, name(i))) << name(i);
        else
            others += names.mayhold(list, name(i));
    }
    EXPECT_LT(others, 10);
}

// A name queued is held at once, whether it is among the newest or has joined the older ones.
TEST(NameFilter, HoldsEachQueuedNameFromTheMomentItIsQueued) {
    NameFilter names;
    const std::string list = "C:\\L.TXT";
    names.start(list, std::nullopt);
    names.seal(list);
    auto name = [](int i) { return "Q" + std::to_string(1000000 + i) + ".ZIP"; };
    for (int i = 0; i < 200; ++i) {
        names.addqueued(list, name(i));
        for (int j = 0; j <= i; ++j)
            ASSERT_TRUE(names.mayhold(list, name(j))) << i << " " << j;
    }
}

} // namespace
