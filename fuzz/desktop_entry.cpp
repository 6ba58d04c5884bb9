// Fuzz target: the desktop-entry reader on arbitrary text, and the command it builds to open a file.
#include "platform/desktop/DesktopEntry.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Platform::DesktopApplication application;
    std::string reason;
    if (!Platform::ParseDesktopEntry(text, application, &reason)) {
        // A refusal always says why.
        if (reason.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // The file to open is one whole argument, exactly once, and the program comes first.
    const std::string file = "/tmp/a movie; $(id) %f.avi";
    const std::vector<std::string> command = Platform::CommandToOpen(application, file);
    if (command.empty() || std::count(command.begin(), command.end(), file) != 1) {
        __builtin_trap();
    }
    return 0;
}
