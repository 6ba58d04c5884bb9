// Helpers of the skin tests: the program's data file system over the built data folder, and small
// bitmaps of one colour.
#pragma once

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "platform/window/Bitmap.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The data file system of the build tree, where the content step wrote the skin.
class SkinDataTest : public testing::Test {
protected:
    void SetUp() override { Open(BuildPath()); }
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

inline uint32_t GreyPixel(int v) { return 0xFF000000u | Platform::MakeRgb(v, v, v); }
