// The shader library: shaders exist only with the hardware device, which takes its effects from the
// library; every effect file of the shader folder compiles at start-up; and shutdown lets go of the effect
// pool and the shaders before the libraries and the device go.
#include "render/gl/HwDevice.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "GlTestSupport.h"
#include "platform/window/Window.h"
#include "render/ShaderLibrary.h"
#include "render/soft/SoftwareDevice.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class ShaderLibraryTest : public DeviceTestBase {
protected:
    ResourceLibrary& Library() { return *App::Get().GetLibrary(App::ResourceKind::Shader); }

    std::unique_ptr<HwDevice> MakeHardware() {
        auto device = std::make_unique<HwDevice>();
        device->SetFileReader(ReadDataFile);
        EXPECT_TRUE(device->Init(nullptr, nullptr)) << Log();
        return device;
    }
};

} // namespace

TEST_F(ShaderLibraryTest, NoShadersWithoutTheHardwareDevice) {
    EXPECT_EQ(GetShader("data\\shader\\model.fx"), nullptr);
    // The software device draws into a window.
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 64, 48}, Platform::WindowStyle::Popup));
    {
        SoftwareDevice software;
        ASSERT_TRUE(software.Init(&window, nullptr)) << Log();
        EXPECT_EQ(GetShader("data\\shader\\model.fx"), nullptr);
        PreloadShaders();
    }
    window.Destroy();
    EXPECT_EQ(Library().GetCount(), 0u);
    EXPECT_EQ(Log().find("Compiling"), std::string::npos);
}

// The device holds the default effect and one shader per row: the library's entries, found again by any
// spelling of their names, held by the device beside the library, and never aged.
TEST_F(ShaderLibraryTest, DeviceTakesItsShadersFromTheLibrary) {
    App& app = App::Get();
    std::unique_ptr<HwDevice> device = MakeHardware();
    EXPECT_EQ(Library().GetCount(), size_t(ShaderRowCount)) << "row 0 is the default effect";
    Shader* model = GetShader("data\\shader\\model.fx");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRefCount(), 3) << "the library, the parameter effect and row 0";
    Shader* water = GetShader("DATA\\Shader\\Water.FX");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetRefCount(), 2);
    EXPECT_EQ(water->PassCount(), device->GetPassCount(ShaderRow::Water));
    EXPECT_EQ(Library().GetCount(), size_t(ShaderRowCount));
    app.SetCurrentTime(100000);
    app.AgeResources();
    EXPECT_TRUE(water->IsLoaded());
    EXPECT_TRUE(water->IsCompiled());

    device.reset();
    EXPECT_EQ(water->GetRefCount(), 1);
    EXPECT_EQ(GetShader("data\\shader\\water.fx"), nullptr) << "the device took its maker with it";
    // A later device takes the library's shaders over and draws with them.
    device = MakeHardware();
    EXPECT_EQ(Library().GetCount(), size_t(ShaderRowCount));
    EXPECT_EQ(water->GetRefCount(), 2);
    EXPECT_NE(device->GetEffect(ShaderRow::Water), nullptr);
}

// Every effect file of the shader folder is compiled, those that no row names as well.
TEST_F(ShaderLibraryTest, PreloadCompilesEveryEffectFile) {
    namespace fs = std::filesystem;
    const fs::path install = fs::absolute(scratch) / "install";
    fs::create_directories(install / "data");
    fs::copy(BuiltDataPath("shader"), install / "data" / "shader");
    fs::copy_file(install / "data" / "shader" / "model.fx", install / "data" / "shader" / "extra.fx");
    DataFileSystem::Options options;
    options.installFolder = install.string();
    DataFileSystem files(options);

    auto device = std::make_unique<HwDevice>(); // reads its effects through the data file system
    ASSERT_TRUE(device->Init(nullptr, nullptr)) << Log();
    EXPECT_EQ(Library().GetCount(), size_t(ShaderRowCount));
    PreloadShaders();
    EXPECT_EQ(Library().GetCount(), size_t(ShaderRowCount) + 1);
    EXPECT_NE(Log().find("Compiling data/shader/extra.fx"), std::string::npos);
    device.reset();
}

// Shutdown releases the effect pool (and with it the device's shaders), deletes the libraries, then the
// device.
TEST_F(ShaderLibraryTest, ShutdownOrderLeavesNothingDangling) {
    App& app = App::Get();
    std::unique_ptr<HwDevice> device = MakeHardware();
    EXPECT_TRUE(app.HasEffectPool());
    app.ReleaseEffectPool();
    EXPECT_FALSE(app.HasEffectPool());
    EXPECT_EQ(GetShader("data\\shader\\model.fx")->GetRefCount(), 1);
    app.DeleteLibraries();
    device.reset();
    app.CreateLibraries();
}
