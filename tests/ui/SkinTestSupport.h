// Helpers of the skin tests: the program's data file system over the built data folder, and small
// bitmaps of one colour.
#pragma once

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The data file system of the build tree, where the content step wrote the skin.
class SkinDataTest : public testing::Test {
protected:
    void SetUp() override { Open(QM_BUILD_DIR); }
    void TearDown() override {
        files.reset();
        SetInstallFolder(saved);
    }
    void Open(const std::string& folder) {
        files.reset();
        DataFileSystem::Options options;
        options.installFolder = folder;
        files = std::make_unique<DataFileSystem>(options);
    }

    std::string saved = InstallFolder();
    std::unique_ptr<DataFileSystem> files;
};

// A file in the ui tests' work folder of the build, wherever the tests are started from.
inline std::string WorkFile(const std::string& name) { return std::string(QM_BUILD_DIR) + "/tests/work/ui/" + name; }

inline uint32_t GreyPixel(int v) { return 0xFF000000u | Platform::MakeRgb(v, v, v); }
