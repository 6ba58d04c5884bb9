// Where a test program finds what it reads: the fixtures beside its own sources, the data folder the
// build made, and the build tree with the programs and help pages in it. A test writes into none of
// them. The folders are set for each test program by its build (qm_test in cmake/Quillmere.cmake), in
// one small source of its own, so that no other file's compilation depends on where the tree lies.
#pragma once

#include <string>
#include <string_view>

namespace TestPaths {

extern const char* const SourceFolder; // tests/<subsystem>/ of the program
extern const char* const DataFolder;   // the build's data/
extern const char* const BuildFolder;  // the build tree

inline std::string Join(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    if (!relative.empty()) {
        path += '/';
        path += relative;
    }
    return path;
}

} // namespace TestPaths

// A file below the test program's source folder (tests/<subsystem>/), such as "fixtures/a.png".
inline std::string FixturePath(std::string_view relative = {}) {
    return TestPaths::Join(TestPaths::SourceFolder, relative);
}

// A file below the built data folder, such as "shader/model.fx".
inline std::string BuiltDataPath(std::string_view relative = {}) {
    return TestPaths::Join(TestPaths::DataFolder, relative);
}

// A file below the build tree, such as "content/qm_pack" or "help".
inline std::string BuildPath(std::string_view relative = {}) {
    return TestPaths::Join(TestPaths::BuildFolder, relative);
}
