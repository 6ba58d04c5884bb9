// The one place a test writes to: a fresh folder of its own under the system's temporary folder, never
// the checkout nor the folder the test program runs from.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <errno.h>
#include <string.h>

// Made under $TMPDIR (or /tmp when it is not set) and named after the test program and the running
// test, so that a kept folder tells whose it is; removed with everything in it when the object goes.
// With QM_KEEP_SCRATCH set in the environment the folder stays and its path is printed, for a look at
// what a test wrote (the pictures of the look tests, for example).
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = Base() + "/qm-" + Label() + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            // Nothing a test does makes sense without its folder, and writing elsewhere is worse.
            std::fprintf(stderr, "cannot make the scratch folder %s: %s\n", pattern.c_str(), strerror(errno));
            std::abort();
        }
        path = pattern;
    }
    ~ScratchFolder() {
        if (std::getenv("QM_KEEP_SCRATCH") != nullptr) {
            std::printf("kept the scratch folder %s\n", path.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself, absolute, without a trailing slash.
    const std::string& Path() const { return path; }
    // A file or folder below it; nothing is made.
    std::string File(std::string_view relative) const { return path + "/" + std::string(relative); }
    // Writes a file below the folder (making its folders), byte for byte.
    void Write(std::string_view relative, std::string_view bytes) const {
        const std::filesystem::path full = File(relative);
        std::error_code error;
        std::filesystem::create_directories(full.parent_path(), error);
        std::ofstream out(full, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << full;
    }

private:
    static std::string Base() {
        const char* tmp = std::getenv("TMPDIR");
        return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    }
    // The program and the running test, in letters, digits, dots, dashes and underscores.
    static std::string Label() {
        std::string label = program_invocation_short_name;
        if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
            label += std::string("-") + test->test_suite_name() + "." + test->name();
        }
        for (char& c : label) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                               c == '-' || c == '_';
            c = plain ? c : '_';
        }
        return label.substr(0, 120);
    }

    std::string path;
};
