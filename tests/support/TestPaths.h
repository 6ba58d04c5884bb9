// Where a test program finds what it reads: the fixtures beside its own sources, the data folder the
// build made, and the build tree with the programs and help pages in it. The folders come from the
// test program's build (qm_test in cmake/Quillmere.cmake); a test writes into none of them.
#pragma once

#include <string>
#include <string_view>

#if !defined(QM_TEST_SOURCE_DIR) || !defined(QM_DATA_DIR) || !defined(QM_BUILD_DIR)
#error "support/TestPaths.h is for test programs, whose build defines QM_TEST_SOURCE_DIR, QM_DATA_DIR and QM_BUILD_DIR"
#endif

namespace TestPaths {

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
inline std::string FixturePath(std::string_view relative = {}) { return TestPaths::Join(QM_TEST_SOURCE_DIR, relative); }

// A file below the built data folder, such as "shader/model.fx".
inline std::string BuiltDataPath(std::string_view relative = {}) { return TestPaths::Join(QM_DATA_DIR, relative); }

// A file below the build tree, such as "content/qm_pack" or "help".
inline std::string BuildPath(std::string_view relative = {}) { return TestPaths::Join(QM_BUILD_DIR, relative); }
