// The one scratch file of a fuzz program: made once with mkstemps in the temporary folder under a name
// nobody can predict, and removed when the program ends.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fuzz {

// The path of the scratch file, ending in the suffix (".dat", ".qmd"); empty when none could be made.
inline const std::string& ScratchFile(const char* suffix) {
    static char s_path[4096];
    static const std::string s_made = [suffix] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qm-fuzz-XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), int(std::strlen(suffix)));
        if (fd < 0 || pattern.size() >= sizeof s_path) {
            return std::string();
        }
        close(fd);
        std::memcpy(s_path, pattern.c_str(), pattern.size() + 1);
        std::atexit([] { unlink(s_path); });
        return pattern;
    }();
    return s_made;
}

} // namespace fuzz
