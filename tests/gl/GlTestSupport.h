// What the OpenGL tests share: one headless context for the whole run, and effect files read from the
// build's data folder.
#pragma once

#include "render/EffectFile.h"
#include "render/gl/GlContext.h"

#include <string>

// The context, made current; null (with the reason logged) when none can be made.
GlContext* GetTestContext();
// The bytes of a file of the data folder by its data path ("data\shader\model.fx").
bool ReadDataFile(const std::string& dataPath, std::string& text);
EffectParseResult ReadEffect(const std::string& dataPath);

#include "soft/SoftScene.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

// A scratch folder with the log in it, the App's libraries, and the fixed scene's textures served to them.
class DeviceTestBase : public LibrariesTest {
protected:
    void SetUp() override { OpenLibraries(&reader); }
    void TearDown() override { CloseLibraries(); }

    SoftScene scene;
    SceneTextureReader reader{scene};
};
