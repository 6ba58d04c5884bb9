// Fuzz target: the effect files of the shaders (techniques, passes, states, samplers, parameters and
// code blocks) over arbitrary text; the first bytes choose whether includes are offered, and an include
// reads the same text again, so that nesting and repeated includes are reached.
#include "render/EffectFile.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool includes = size > 0 && (data[0] & 1) != 0;
    const EffectIncludeReader reader = [&](const std::string&, std::string& out) {
        if (!includes) {
            return false;
        }
        out = std::string(text);
        return true;
    };
    const EffectParseResult result = ParseEffectFile("data\\shader\\fuzz.fx", text, reader);
    if (!result.ok && result.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
