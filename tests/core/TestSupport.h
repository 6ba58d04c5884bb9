// Helpers shared by the core tests: a scratch folder of the test's own and whole-file reads.
#pragma once

#include "support/Files.h"

#include <string>

// A fresh folder under the test's working folder, removed again when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path; }
    // Writes a file below the folder (making its folders), byte for byte.
    void Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path;
};
