#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/namefilter.h"

namespace {

// What the filter answers for the names it was told of (compared ignoring case, short and long
// ones, one a prefix of another) and for others, once the list's fields are added.
TEST(NameFilter, TellsForCertainOnlyAboutTheNamesItWasToldOf) {
    NameFilter names;
    names.reset("C:\\L.TXT",
                {"A0012345.ZIP", "readme.txt", "AB", "LONGNAME12345678", "README.TX", "", "AB"});
    for (const char *field : {"a0012345.zip", "ab", "README.T", "OTHER.ZIP"})
        names.add(field);
    const struct {
        const char *field;
        bool mayhold;
    } cases[] = {
        {"A0012345.ZIP", true},     {"a0012345.ZIP", true}, {"AB", true},
        {"README.TXT", false},      {"README.TX", false},   {"longname12345678", false},
        {"LONGNAME12345679", true}, {"NOTTOLD.ZIP", true},  {"README.T", true},
    };
    EXPECT_EQ(names.list(), "C:\\L.TXT");
    for (const auto &c : cases)
        EXPECT_EQ(names.mayhold(c.field), c.mayhold) << c.field;

    names.cannottell("C:\\L.TXT");
    EXPECT_TRUE(names.mayhold("README.TXT"));
    names.forget();
    EXPECT_EQ(names.list(), "");
}

// Many names told (a stage of full tick records with files they replace): every one is kept.
TEST(NameFilter, KeepsEveryNameOfAFullStage) {
    std::vector<std::string> wanted;
    for (int i = 0; i < 300; ++i)
        wanted.push_back("F" + std::to_string(1000000 + i) + ".ZIP");
    NameFilter names;
    names.reset("C:\\L.TXT", wanted);
    for (int i = 0; i < 300; i += 2)
        names.add(wanted[i]);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(names.mayhold(wanted[i]), i % 2 == 0) << wanted[i];
}

} // namespace
