// Fuzz target: the program's resource texts (strings, menus, accelerators, dialogs, images by name)
// over arbitrary text, with image names looked up in a folder of the fuzz program's own.
#include "platform/resource/ResourceStore.h"
#include "platform/system/Diagnostics.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_quiet = [] {
        Platform::SetLogSink([](const char*) {});
        return true;
    }();
    (void)s_quiet;
    Platform::ResourceStore store;
    store.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", "/nonexistent");
    return 0;
}
