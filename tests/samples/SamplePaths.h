// Where the build puts the sample gardens, for the tests that open them.
#pragma once

#include "samples/Gardens.h"
#include "support/TestPaths.h"

#include <string>
#include <string_view>

// The built sample garden of the name, which is the file's without its extension.
inline std::string SamplePath(std::string_view name) {
    // Appended to a named string rather than joined with +: GCC 12 takes the move out of a chain of + for
    // a copy past the first string's own buffer, and warns (-Warray-bounds).
    std::string file(name);
    file += Samples::SampleExtension;
    return TestPaths::Join(BuildPath(Samples::SampleFolder), file);
}
