/*
 * Checks the driver's free-space decision directly, and the whole program by running it in an
 * empty directory and comparing exit code and output.
 */
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "support/programrun.h"
#include "support/tempdir.h"

namespace {

TEST(Driver, FreeSpaceThreshold) {
    // The limit itself is still enough; one byte less is not.
    EXPECT_TRUE(enoughfreespace(1024000));
    EXPECT_FALSE(enoughfreespace(1023999));
    EXPECT_TRUE(enoughfreespace(5'000'000'000'000ULL)); // far beyond 32 bits
    EXPECT_TRUE(enoughfreespace(std::nullopt));         // unknown: the run goes on
}

TEST(Driver, EmptyDirectoryEndsWithErrorlevelOne) {
    TempDir dir;
    ProgramResult result = rungarvelin(dir.path());
    EXPECT_EQ(result.exitcode, 1);
    EXPECT_EQ(result.output,
              "\nCannot find or open file Garvelin.cfg.\nExit with DOS-errorlevel 1.\n");
}

} // namespace
