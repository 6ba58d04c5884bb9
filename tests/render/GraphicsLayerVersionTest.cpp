// The version check of the graphics layer: the rule and the log lines.
#include "render/GraphicsLayerVersion.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lowest version accepted is 9.0c. Major decides first, then minor, and the letter counts only
// at exactly 9.0, in either case: 9.1 passes with a blank letter, while 8.1z fails despite its
// late one.
TEST(GraphicsLayerVersion, Rule) {
    struct Case {
        uint32_t major;
        uint32_t minor;
        char letter;
        bool supported;
    };
    for (Case c : {Case{9, 0, 'b', false}, Case{9, 0, 'c', true}, Case{9, 0, 'C', true}, Case{9, 0, 'd', true},
                   Case{9, 1, ' ', true}, Case{10, 0, '\0', true}, Case{8, 1, 'z', false}, Case{9, 0, '\0', false},
                   Case{9, 0, ' ', false}}) {
        EXPECT_EQ(IsGraphicsLayerVersionSupported(c.major, c.minor, c.letter), c.supported)
            << c.major << "." << c.minor << c.letter;
    }
}

TEST(GraphicsLayerVersion, PassesAndIsLogged) {
    uint32_t major = 0;
    // Starts at 7 because the expected minor version is 0: a read that left the variable alone
    // would otherwise go unnoticed.
    uint32_t minor = 7;
    char letter = 0;
    ASSERT_TRUE(ReadGraphicsLayerVersion(&major, &minor, &letter));
    EXPECT_TRUE(ReadGraphicsLayerVersion(nullptr, nullptr, nullptr));
    EXPECT_EQ(major, 9u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, 'c');

    ScratchFolder scratch;
    std::string logPath = scratch.Path() + "/log.txt";
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    bool passed = CheckGraphicsLayerVersion();
    // The log is closed before it is read back, so that the lines just written are in the file by
    // then.
    LogFile::Get().Close();
    EXPECT_TRUE(passed);
    std::string log = ReadWholeFile(logPath);
    size_t checking = log.find(" Checking DirectX version");
    EXPECT_NE(checking, std::string::npos) << log;
    EXPECT_GT(log.find(" DirectX version 9.0C (ok)"), checking) << log;
}

} // namespace
