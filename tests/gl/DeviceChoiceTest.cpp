// Which device the 3D view gets, and the hardware device presenting into a window.
#include "render/DeviceChoice.h"

#include "GlTestSupport.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "render/gl/GlProbe.h"
#include "render/gl/HwDevice.h"
#include "render/soft/SoftwareDevice.h"

#include <gtest/gtest.h>

namespace {

constexpr int Width = 64;
constexpr int Height = 48;

class DeviceChoiceTest : public DeviceTestBase {
protected:
    void SetUp() override {
        DeviceTestBase::SetUp();
        ASSERT_TRUE(Platform::InitWindowing());
        ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, Width, Height},
                                          Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
        makers.hardware = [this]() -> std::unique_ptr<Device> {
            ++hardwareMade;
            auto hardware = std::make_unique<HwDevice>();
            hardware->SetFileReader(ReadDataFile);
            if (failOpenGL) {
                hardware->SetContextFactory([this](std::string& reason) {
                    ++contextsMade;
                    reason = "forced";
                    return std::unique_ptr<GlContext>();
                });
            } else {
                hardware->SetContextFactory([this, name = rendererName](std::string& reason) {
                    ++contextsMade;
                    std::unique_ptr<GlContext> context = GlContext::CreateHeadless(reason);
                    if (context && !name.empty()) {
                        context->SetRendererName(name);
                    }
                    return context;
                });
            }
            if (probe) {
                hardware->SetAdapterProbe(probe);
            }
            return hardware;
        };
        makers.software = [] { return std::make_unique<SoftwareDevice>(); };
    }
    void TearDown() override {
        device.reset();
        window.Destroy();
        unsetenv("QM_OPENGL_ON_CPU");
        DeviceTestBase::TearDown();
    }

    Platform::Window window;
    DeviceMakers makers;
    int hardwareMade = 0;
    bool failOpenGL = false;
    // The OpenGL context's renderer as the choice sees it: a graphics chip's unless a test says otherwise
    // (empty: the driver's own).
    std::string rendererName = "NVIDIA GeForce RTX 3060/PCIe/SSE2";
    // The contexts the hardware device made in this process.
    int contextsMade = 0;
    // What the adapter's probe in another process answers; none is asked when empty.
    HwDevice::AdapterProbe probe;
    std::unique_ptr<Device> device;
};

} // namespace

// The hardware device is chosen, takes the window's client size, and its frames appear in the window.
TEST_F(DeviceChoiceTest, HardwareDevicePresentsIntoTheWindow) {
    device = CreateRenderDevice(makers, false, &window, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsSoftware());
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    ASSERT_TRUE(device->BeginScene());
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {Width / 2.0f, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                  {Width / 2.0f, Height, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                  {0, Height, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    device->RestoreRenderStates();
    device->SetTexture0(nullptr);
    device->SelectShader(ShaderRow::Sprite2D);
    device->DrawScreenFan(quad, 4);
    RenderContext context{Transform(), Matrix()};
    device->EndScene(context);
    device->Present();
    const Platform::Bitmap shown = Platform::TestDriver::ReadPixels(window);
    EXPECT_EQ(shown.GetPixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown.GetPixel(Width - 4, 4) & 0xFFFFFF, 0u);
}

struct RendererCase {
    const char* name;
    const char* renderer; // empty: the driver's own
    bool openGLOnCpu;     // the developer's QM_OPENGL_ON_CPU=1
    bool software;        // the software device is chosen (for the driver's own name, as that name says)
};

class DeviceChoiceByRenderer : public DeviceChoiceTest, public testing::WithParamInterface<RendererCase> {};

// An OpenGL that rasterises on the processor fails the first check, and the software device is chosen.
TEST_P(DeviceChoiceByRenderer, ProcessorRasterisersGiveTheSoftwareDevice) {
    const RendererCase& c = GetParam();
    rendererName = c.renderer;
    if (c.openGLOnCpu) {
        setenv("QM_OPENGL_ON_CPU", "1", 1);
    }
    device = CreateRenderDevice(makers, false, &window, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(hardwareMade, 1);
    bool software = c.software;
    if (rendererName.empty()) {
        std::string reason;
        const std::unique_ptr<GlContext> context = GlContext::CreateHeadless(reason);
        ASSERT_NE(context, nullptr) << reason;
        software = IsProcessorRasteriser(context->GetLimits().renderer) && !c.openGLOnCpu;
    }
    EXPECT_EQ(device->IsSoftware(), software) << Log();
    EXPECT_EQ(Device::GetCurrent(), device.get());
    const bool refused = Log().find("No hardware support") != std::string::npos;
    EXPECT_EQ(refused, software);
    EXPECT_EQ(Log().find("rasterises on the processor") != std::string::npos, software);
    if (!software) {
        EXPECT_NE(Log().find("Hardware device created successfully"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, DeviceChoiceByRenderer,
    testing::Values(RendererCase{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
                    RendererCase{"Softpipe", "softpipe", false, true},
                    RendererCase{"LlvmpipeAskedFor", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
                    RendererCase{"GeForce", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false, false},
                    RendererCase{"Radeon", "AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49)", false, false},
                    RendererCase{"ThisMachine", "", false, false},
                    RendererCase{"ThisMachineAskedFor", "", true, false}),
    [](const testing::TestParamInfo<RendererCase>& tested) { return std::string(tested.param.name); });

TEST_F(DeviceChoiceTest, SoftwareDeviceWhenOpenGLFails) {
    failOpenGL = true;
    device = CreateRenderDevice(makers, false, &window, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSoftware());
    EXPECT_EQ(hardwareMade, 1);
    EXPECT_NE(Log().find("OpenGL unavailable: forced"), std::string::npos);
    EXPECT_EQ(Device::GetCurrent(), device.get());
}

struct ProbeCase {
    const char* name;
    ProbeAnswer answer;
    const char* renderer; // of the probe's answer
    bool software;
    int contextsMade; // by the hardware device in this process
    const char* logged;
};

class DeviceChoiceByProbe : public DeviceChoiceTest, public testing::WithParamInterface<ProbeCase> {};

// The adapter asked in another process: an OpenGL the device does not take (one on the processor, or none)
// is refused from the answer alone, and the device never makes a context here, so nothing of the driver
// comes into the program. One that qualifies gets the device's own context; without an answer the device
// asks by making its context, as without a probe.
TEST_P(DeviceChoiceByProbe, OnlyAnAdapterTakenComesIntoTheProgram) {
    const ProbeCase& c = GetParam();
    probe = [&c](GlLimits& limits, std::string& reason) {
        limits.vendor = "Vendor";
        limits.renderer = c.renderer;
        limits.version = "4.5";
        limits.major = 4;
        limits.minor = 5;
        limits.maxTextureSize = 16384;
        limits.maxTextureUnits = 32;
        limits.maxSamples = 4;
        reason = "no EGL display";
        return c.answer;
    };
    device = CreateRenderDevice(makers, false, &window, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(hardwareMade, 1);
    EXPECT_EQ(device->IsSoftware(), c.software) << Log();
    EXPECT_EQ(contextsMade, c.contextsMade);
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceChoiceByProbe,
    testing::Values(ProbeCase{"OnTheProcessor", ProbeAnswer::Limits, "llvmpipe (LLVM 15.0.6, 256 bits)", true, 0,
                              "rasterises on the processor"},
                    ProbeCase{"NoOpenGL", ProbeAnswer::Unavailable, "", true, 0, "OpenGL unavailable: no EGL display"},
                    ProbeCase{"GraphicsChip", ProbeAnswer::Limits, "NVIDIA GeForce RTX 3060/PCIe/SSE2", false, 1,
                              "Hardware device created successfully"},
                    ProbeCase{"NoAnswer", ProbeAnswer::None, "", false, 1, "Hardware device created successfully"}),
    [](const testing::TestParamInfo<ProbeCase>& tested) { return std::string(tested.param.name); });

// The probe's answer, as the probe's process writes it, reads back as the context's own limits; an answer
// cut short is none.
TEST(AdapterProbe, TheAnswerReadsBackAsTheContextsLimits) {
    std::string reason;
    const std::unique_ptr<GlContext> context = GlContext::CreateHeadless(reason);
    ASSERT_NE(context, nullptr) << reason;
    const std::string answer = ProbeAdapter();
    GlLimits limits;
    ASSERT_EQ(ReadAdapterProbe(answer, limits, reason), ProbeAnswer::Limits) << answer;
    const GlLimits& here = context->GetLimits();
    EXPECT_EQ(limits.vendor, here.vendor);
    EXPECT_EQ(limits.renderer, here.renderer);
    EXPECT_EQ(limits.version, here.version);
    EXPECT_EQ(limits.major * 10 + limits.minor, here.major * 10 + here.minor);
    EXPECT_EQ(limits.maxTextureSize, here.maxTextureSize);
    EXPECT_EQ(limits.maxTextureUnits, here.maxTextureUnits);
    EXPECT_EQ(limits.maxSamples, here.maxSamples);
    EXPECT_EQ(limits.clipControl, here.clipControl);
    EXPECT_EQ(limits.textureMemory, here.textureMemory);
    EXPECT_EQ(ReadAdapterProbe(answer.substr(0, answer.size() / 2), limits, reason), ProbeAnswer::None);
    EXPECT_EQ(ReadAdapterProbe("", limits, reason), ProbeAnswer::None);
    EXPECT_EQ(ReadAdapterProbe("unavailable=no EGL display\n", limits, reason), ProbeAnswer::Unavailable);
    EXPECT_EQ(reason, "no EGL display");
}

TEST_F(DeviceChoiceTest, ForcedSoftwareNeverTriesTheHardware) {
    device = CreateRenderDevice(makers, true, &window, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSoftware());
    EXPECT_EQ(hardwareMade, 0);
}

TEST_F(DeviceChoiceTest, NeitherDeviceEndsTheProgram) {
    makers.software = [] { return std::unique_ptr<Device>(); };
    failOpenGL = true;
    // The message goes to the window system's message box here, so only the exit is seen.
    EXPECT_EXIT(CreateRenderDevice(makers, false, &window, nullptr), testing::ExitedWithCode(1), "");
}

// Switching to full screen and back goes through the reset, and the frame takes the presentation
// window's size each time.
TEST_F(DeviceChoiceTest, FullScreenSwitchResetsTheHardwareDevice) {
    Platform::Window fullscreenWindow;
    ASSERT_TRUE(fullscreenWindow.CreateTopLevel(nullptr, {0, 0, 160, 120}, Platform::WindowStyle::Popup));
    device = CreateRenderDevice(makers, false, &window, &fullscreenWindow);
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->IsSoftware());
    device->SetFullscreen(true);
    EXPECT_TRUE(device->IsFullscreen());
    EXPECT_FALSE(device->IsLost());
    const Platform::Rect screen = Platform::GetScreenRect();
    EXPECT_EQ(device->GetViewport().width, uint32_t(screen.Width()));
    EXPECT_TRUE(fullscreenWindow.IsVisible());
    device->SetFullscreen(false);
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    EXPECT_FALSE(fullscreenWindow.IsVisible());
    EXPECT_NE(Log().find("Setting fullscreen mode"), std::string::npos);
    EXPECT_NE(Log().find("Resetting device"), std::string::npos);
    ASSERT_TRUE(device->BeginScene());
    device.reset();
    fullscreenWindow.Destroy();
}

// The modes offered for full screen are the display's own (the current one where the display lists none),
// among the usual sizes, or 640 x 480 alone when none of them is there.
TEST_F(DeviceChoiceTest, FullScreenModesComeFromTheDisplay) {
    device = CreateRenderDevice(makers, false, &window, nullptr);
    ASSERT_NE(device, nullptr);
    std::vector<Platform::ScreenMode> screen = Platform::GetScreenModes();
    const Platform::ScreenMode current = Platform::GetCurrentScreenMode();
    if (screen.empty()) {
        screen.push_back(current);
    }
    const AdapterFacts& facts = device->GetAdapterFacts();
    EXPECT_EQ(facts.displayMode.width, current.width);
    EXPECT_EQ(facts.displayMode.height, current.height);
    ASSERT_EQ(facts.modes.size(), screen.size());
    for (size_t i = 0; i < screen.size(); ++i) {
        EXPECT_EQ(facts.modes[i].width, screen[i].width);
        EXPECT_EQ(facts.modes[i].height, screen[i].height);
    }
    const std::vector<ScreenSize>& offered = device->GetFullscreenModes();
    ASSERT_FALSE(offered.empty());
    const auto listed = [&](const ScreenSize& size) {
        return std::any_of(screen.begin(), screen.end(), [&](const Platform::ScreenMode& mode) {
            return mode.width == size.width && mode.height == size.height;
        });
    };
    for (const ScreenSize& size : offered) {
        EXPECT_TRUE(listed(size) || (offered.size() == 1 && size.width == 640 && size.height == 480))
            << size.width << " x " << size.height;
    }
}
