#include "platform/Version.h"

#include <cstring>

TEST(Version, IsDottedTriple) {
    const char* v = Platform::ProgramVersion();
    EXPECT_EQ(std::count(v, v + std::strlen(v), '.'), 2);
}
