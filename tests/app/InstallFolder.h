// An install folder of the test's own for the tests that start the whole program: the test's scratch folder
// with a copy of the built data folder in it, the current folder while the test runs, so that the program
// finds its data there and writes its log beside it.
#pragma once

#include "platform/system/FileSystem.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <string>

class InstallFolder : public ScratchFolder {
public:
    InstallFolder() = default;
    // Back in the folder the test started from before the scratch folder goes.
    ~InstallFolder() {
        if (!saved.empty()) {
            Platform::ChangeDirectory(saved);
        }
    }

    // Copies the data in and makes the folder the current one; false when it cannot be entered.
    [[nodiscard]] bool Enter() {
        saved = Platform::GetCurrentDirectory();
        // A copy, as data paths may not leave the install folder through a link.
        std::filesystem::copy(BuiltDataPath(), std::filesystem::path(Path()) / "data",
                              std::filesystem::copy_options::recursive);
        return Platform::ChangeDirectory(Path());
    }

private:
    std::string saved;
};
