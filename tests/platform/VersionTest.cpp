/*
 * Checks that the program version text holds exactly two dots.
 */
#include "platform/system/Version.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(Version, IsDottedTriple) {
    const char* v = Platform::ProgramVersion();
    EXPECT_EQ(std::count(v, v + std::strlen(v), '.'), 2);
}
