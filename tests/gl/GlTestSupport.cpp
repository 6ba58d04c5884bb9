#include "GlTestSupport.h"

#include "render/BuiltDataFile.h"

#include <cstdio>
#include <memory>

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

bool ReadDataFile(const std::string& dataPath, std::string& text) {
    return ReadBuiltDataFile(dataPath, text);
}

EffectParseResult ReadEffect(const std::string& dataPath) {
    std::string text;
    if (!ReadDataFile(dataPath, text)) {
        EffectParseResult missing;
        missing.error = "cannot open " + dataPath;
        return missing;
    }
    return ParseEffectFile(dataPath, text, ReadDataFile);
}
