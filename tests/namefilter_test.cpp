#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/namefilter.h"

namespace {

// What the filter answers for the names it was told of (compared ignoring case, short and long
// ones, one a prefix of another) and for others, once the list's fields are added.
TEST(NameFilter, TellsForCertainOnlyAboutTheNamesItWasToldOf) {
    NameFilter names;
    const std::string list = "C:\\L.TXT", other = "C:\\M.TXT";
    names.expect({"A0012345.ZIP", "readme.txt", "AB", "LONGNAME12345678", "README.TX", "", "AB"});
    EXPECT_TRUE(names.mayhold(list, "README.TXT")); // not read yet
    names.start(list);
    names.start(other);
    for (const char *field : {"a0012345.zip", "ab", "README.T", "OTHER.ZIP"})
        names.add(list, field);
    names.add(other, "README.TXT");
    const struct {
        const char *field;
        bool mayhold;
    } cases[] = {
        {"A0012345.ZIP", true},     {"a0012345.ZIP", true}, {"AB", true},
        {"README.TXT", false},      {"README.TX", false},   {"longname12345678", false},
        {"LONGNAME12345679", true}, {"NOTTOLD.ZIP", true},  {"README.T", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names.mayhold(list, c.field), c.mayhold) << c.field;
    // Each list holds its own names.
    EXPECT_TRUE(names.mayhold(other, "README.TXT"));
    EXPECT_FALSE(names.mayhold(other, "A0012345.ZIP"));
    EXPECT_TRUE(names.wants("ab"));
    EXPECT_FALSE(names.wants("OTHER.ZIP"));

    names.cannottell(list);
    EXPECT_TRUE(names.mayhold(list, "README.TXT"));
    names.forget(other);
    EXPECT_FALSE(names.stands(other));
    EXPECT_TRUE(names.mayhold(other, "A0012345.ZIP"));
    // A new stage forgets every list.
    names.expect({"A0012345.ZIP"});
    EXPECT_FALSE(names.stands(list));
}

// Many names told (a stage of full tick records with files they replace): every one is kept.
TEST(NameFilter, KeepsEveryNameOfAFullStage) {
    std::vector<std::string> wanted;
    for (int i = 0; i < 300; ++i)
        wanted.push_back("F" + std::to_string(1000000 + i) + ".ZIP");
    NameFilter names;
    names.expect(wanted);
    names.start("C:\\L.TXT");
    for (int i = 0; i < 300; i += 2)
        names.add("C:\\L.TXT", wanted[i]);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(names.mayhold("C:\\L.TXT", wanted[i]), i % 2 == 0) << wanted[i];
}

} // namespace
