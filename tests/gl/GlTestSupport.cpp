#include "GlTestSupport.h"

#include "render/BuiltDataFile.h"

#include <cstdio>
#include <memory>

// The OpenGL driver loads and unloads libraries with thread-local storage as contexts come and go; the
// leak check's walk over a thread's dynamic thread-local blocks can then read the record of one that was
// unloaded and crash at exit. The blocks are the driver's, not ours, so the walk is left out.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

GlContext* GetTestContext() {
    // Kept for the whole run and never destroyed, so that the driver stays loaded until the leak check.
    static GlContext* s_context = nullptr;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        std::string reason;
        s_context = GlContext::CreateHeadless(reason).release();
        if (!s_context) {
            std::fprintf(stderr, "no OpenGL context: %s\n", reason.c_str());
        }
    }
    if (s_context) {
        s_context->MakeCurrent();
    }
    return s_context;
}

bool ReadDataFile(const std::string& dataPath, std::string& text) { return ReadBuiltDataFile(dataPath, text); }

EffectParseResult ReadEffect(const std::string& dataPath) {
    std::string text;
    if (!ReadDataFile(dataPath, text)) {
        EffectParseResult missing;
        missing.error = "cannot open " + dataPath;
        return missing;
    }
    return ParseEffectFile(dataPath, text, ReadDataFile);
}
