// The shared device protocol: offered modes, the adapter checks, the overlay queue, the gamma ramp,
// screenshots and the lost-device protocol.
#include "render/Device.h"

#include "core/App.h"
#include "core/Control.h"
#include "core/Settings.h"
#include "render/RenderContext.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds a TestDevice invented adapter facts and driver results, and checks what the shared device
// code decides, logs and calls. The adapter tests start from a set of facts that passes, change
// what they need, hand it over with SetAdapterFacts and then run Init, CheckCaps or
// CheckVideoMemory. The screenshot and lost-device tests instead set the result the next driver
// call is to give and read back the recorded calls. Tests that need settings create them in the
// App and delete them at the end. The gamma curve and the adapter names are checked without a
// device.
constexpr uint64_t MB = uint64_t(1) << 20;

// Gives all sizes one format. The default is the display format of QualifyingAdapter; modes of
// another format are not offered.
std::vector<DisplayMode> Modes(const std::vector<ScreenSize>& sizes, PixelFormat format = PixelFormat::X8R8G8B8) {
    std::vector<DisplayMode> modes;
    for (const ScreenSize& size : sizes) {
        modes.push_back({size.width, size.height, format});
    }
    return modes;
}

// The baseline that passes both the caps and the memory check. A test changes one fact of a new
// copy, so a refusal can only come from that fact.
AdapterFacts QualifyingAdapter() {
    AdapterFacts facts;
    facts.hasHardware = true;
    facts.description = "Test adapter";
    facts.caps.maxTextureWidth = 2048;
    facts.caps.maxTextureHeight = 2048;
    facts.caps.maxTextureBlendStages = 8;
    facts.caps.maxSimultaneousTextures = 4;
    // Both bits together mean conditional support, which is enough to do without power-of-two
    // textures.
    facts.caps.textureCaps = TextureCapsPow2 | TextureCapsNonPow2Conditional;
    facts.caps.deviceCaps = DeviceCapsPureDevice | DeviceCapsHwTransformAndLight;
    facts.caps.textureFilterCaps = FilterCapsMipLinear;
    facts.displayMode = {1280, 1024, PixelFormat::X8R8G8B8};
    // Well above the 100 MB below which a device counts as low on memory.
    facts.availableTextureMemory = 256 * MB;
    return facts;
}

// The two flags go straight into SetMemoryFlags, so a case does not depend on the checks that
// would normally set them.
struct ModeCase {
    const char* name;
    std::vector<DisplayMode> adapterModes;
    bool lowVideoMemory;
    bool pow2;
    std::vector<ScreenSize> expected;
};

class DeviceModes : public RenderTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DeviceModes, OfferTheCandidatesTheAdapterLists) {
    const ModeCase& c = GetParam();
    // A device of its own, because the mode list is made in Init and the fixture's device has been
    // through that already.
    TestDevice fresh;
    AdapterFacts facts = QualifyingAdapter();
    facts.modes = c.adapterModes;
    fresh.SetAdapterFacts(facts);
    // Facts and flags have to be in place before Init, which reads them to choose the modes.
    fresh.SetMemoryFlags(c.lowVideoMemory, c.pow2);
    ASSERT_TRUE(fresh.Init(nullptr, nullptr));
    EXPECT_EQ(fresh.GetFullscreenModes(), c.expected);
}

// The full list of candidates in rising order. A mode outside it, such as 1600x1200, is not
// offered even when the adapter lists it.
const std::vector<ScreenSize> AllFive = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};

// A size listed twice is offered once. Low memory limits the choice to the first two candidates;
// the adapter there lacks 800x600, so 640x480 alone is left. When nothing matches, 640x480 is
// offered all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModes,
    ::testing::Values(
        ModeCase{"TwoListed", Modes({{640, 480}, {1024, 768}, {1024, 768}}), false, true, {{640, 480}, {1024, 768}}},
        ModeCase{"LowMemoryKeepsFirstTwo", Modes({{640, 480}, {1024, 768}}), true, true, {{640, 480}}},
        ModeCase{"NoCandidateStillOffers640", Modes({{720, 400}, {1600, 1200}}), false, false, {{640, 480}}},
        ModeCase{"OtherFormatDoesNotCount", Modes({{800, 600}}, PixelFormat::R5G6B5), false, true, {{640, 480}}},
        ModeCase{"Pow2StopsAt1024", Modes(AllFive), false, true, {{640, 480}, {800, 600}, {1024, 768}}},
        ModeCase{"WithoutPow2All", Modes(AllFive), false, false, AllFive}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

// Here "low" is the flag the device must hold after the check, which is separate from passing: a
// device can pass and still be low.
struct MemoryCase {
    uint64_t bytes;
    bool passes;
    bool low;
    const char* logLine;
};

class DeviceVideoMemory : public RenderTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(DeviceVideoMemory, FollowsTheThirtyAndHundredMegabyteRules) {
    const MemoryCase& c = GetParam();
    AdapterFacts facts = QualifyingAdapter();
    facts.availableTextureMemory = c.bytes;
    // Only replaces the facts; the low-memory flag is worked out again in CheckVideoMemory, so the
    // check must run before the flag is read.
    device->SetAdapterFacts(facts);
    EXPECT_EQ(device->CheckVideoMemory(), c.passes);
    EXPECT_EQ(device->HasLowVideoMemory(), c.low);
    EXPECT_TRUE(LogHas(c.logLine)) << Log();
}

// The cases stand on both sides of each limit. MB / 10 less than 30 MB is about 29.9 MB, logged as
// 29 because the number is cut and not rounded. That case fails before the low flag is set. One
// byte under 100 MB is logged as 99 and is low, while exactly 100 MB is not.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceVideoMemory,
                         ::testing::Values(MemoryCase{30 * MB, true, true, "Adapter reports 30 MB video memory."},
                                           MemoryCase{30 * MB - MB / 10, false, false,
                                                      "Insufficient video memory (29 MB) -- minimum is 32 MB."},
                                           MemoryCase{100 * MB - 1, true, true, "Adapter reports 99 MB video memory."},
                                           MemoryCase{100 * MB, true, false, "Adapter reports 100 MB video memory."}));

// An adapter that draws on the system's memory claims none as video memory.
TEST_F(RenderTest, AnAdapterWithoutVideoMemoryClaimsNone) {
    AdapterFacts facts = QualifyingAdapter();
    // An amount that could not come from another line, so its absence from the log shows that the
    // number was not reported.
    facts.availableTextureMemory = uint64_t(20255) * MB;
    facts.reportsVideoMemory = false;
    device->SetAdapterFacts(facts);
    // Without memory of its own the adapter still passes; only the claim is dropped.
    EXPECT_TRUE(device->CheckVideoMemory());
    EXPECT_FALSE(LogHas("20255 MB")) << Log();
    EXPECT_TRUE(LogHas("Adapter has no video memory of its own")) << Log();
}

TEST_F(RenderTest, VideoMemoryCheckFailsWithoutADevice) {
    TestDevice fresh;
    fresh.SetAdapterFacts(QualifyingAdapter());
    // Init has not been called, so there is no device to ask, and even 256 MB in the facts do not
    // help. The low flag keeps its starting value.
    EXPECT_FALSE(fresh.CheckVideoMemory());
    EXPECT_FALSE(fresh.HasLowVideoMemory());
}

TEST_F(RenderTest, CapsQualifyAndDecideThePowerOfTwoRule) {
    AdapterFacts facts = QualifyingAdapter();
    device->SetAdapterFacts(facts);
    EXPECT_TRUE(device->CheckCaps());
    // Conditional support counts as good enough; only the power-of-two bit on its own forces the
    // rule.
    EXPECT_FALSE(device->NeedsPow2Textures());
    EXPECT_TRUE(LogHas("HAL adapter description: Test adapter"));
    EXPECT_TRUE(LogHas("Non-pow2 textures are conditionally supported"));
    EXPECT_TRUE(LogHas("Using display format X R8 G8 B8"));
    EXPECT_TRUE(LogHas("24-bit zbuffer available"));

    facts.caps.textureCaps = TextureCapsPow2;
    // A 16-bit display format is accepted as well and brings a 16-bit depth buffer with it.
    facts.displayMode.format = PixelFormat::R5G6B5;
    device->SetAdapterFacts(facts);
    EXPECT_TRUE(device->CheckCaps());
    EXPECT_TRUE(device->NeedsPow2Textures());
    EXPECT_TRUE(LogHas("Non-pow2 textures are not supported"));
    EXPECT_TRUE(LogHas("16-bit zbuffer available"));

    // No bit at all means no restriction, so the rule set by the previous check must be cleared
    // again.
    facts.caps.textureCaps = 0;
    device->SetAdapterFacts(facts);
    EXPECT_TRUE(device->CheckCaps());
    EXPECT_FALSE(device->NeedsPow2Textures());
    EXPECT_TRUE(LogHas("Non-pow2 textures are unconditionally supported"));
}

TEST_F(RenderTest, CapsRefuseWeakAdaptersAndOddDisplayFormats) {
    AdapterFacts facts = QualifyingAdapter();
    facts.hasHardware = false;
    device->SetAdapterFacts(facts);
    EXPECT_FALSE(device->CheckCaps());
    EXPECT_TRUE(LogHas("No hardware support"));

    // An adapter that rasterises on the processor qualifies only where the device is told to accept it.
    facts = QualifyingAdapter();
    facts.processorRasteriser = true;
    device->SetAdapterFacts(facts);
    // The fixture's device takes such adapters, so the same facts pass here and fail once the
    // setting is changed below.
    EXPECT_TRUE(device->CheckCaps());
    device->SetProcessorRasteriser(ProcessorRasteriser::Refused);
    EXPECT_FALSE(device->CheckCaps());
    EXPECT_TRUE(LogHas("The adapter Test adapter rasterises on the processor"));
    // Accepts them again, so that the refusals that follow rest on their own facts.
    device->SetProcessorRasteriser(ProcessorRasteriser::Accepted);

    facts = QualifyingAdapter();
    // One texture at a time is too few; the other caps stay at values that pass.
    facts.caps.maxSimultaneousTextures = 1;
    device->SetAdapterFacts(facts);
    EXPECT_FALSE(device->CheckCaps());
    EXPECT_TRUE(LogHas("Insufficient device caps for hardware support"));
    // Flag words are logged in hexadecimal with a closing H, and pure and hwtl are the two device
    // caps bits as 0 or 1.
    EXPECT_TRUE(LogHas("maxtex=2048, mintex=2048, texblend=8, simultex=1, filtercaps=1H, vshader=0H, pure=1, hwtl=1"));

    facts = QualifyingAdapter();
    // The caps are fine here, so the check gets as far as the display format and refuses that.
    facts.displayMode.format = PixelFormat::A4R4G4B4;
    device->SetAdapterFacts(facts);
    EXPECT_FALSE(device->CheckCaps());
    EXPECT_TRUE(LogHas("Compatible display mode not found"));
}

TEST_F(RenderTest, OverlayQueueKeepsEightLinesAndSkipsEmptyText) {
    for (int i = 0; i < 9; ++i) {
        device->AddOverlayText(10, i * 14, i == 3 ? "" : ("line " + std::to_string(i)).c_str(), 0xFFFFFFFF);
    }
    EXPECT_EQ(device->GetOverlayCount(), Device::MaxOverlayLines);
    RenderContext context{Transform(), Matrix()};
    device->DrawTextOverlay(context);
    ASSERT_EQ(device->overlayTexts.size(), 7u);
    EXPECT_EQ(device->overlayTexts[0], "line 0@10,0");
    EXPECT_EQ(device->overlayTexts[6], "line 7@10,98");
    // Drawing empties the queue, so a text must be added again for each frame it is to show in.
    EXPECT_EQ(device->GetOverlayCount(), 0);

    // Off-screen rendering draws no overlay text.
    device->AddOverlayText(0, 0, "hidden", 0xFFFFFFFF);
    device->SetOffscreen(true);
    device->DrawTextOverlay(context);
    // Still the seven texts of the first draw; the hidden one was not added.
    EXPECT_EQ(device->overlayTexts.size(), 7u);
}

TEST_F(RenderTest, DeviceResetMakesTheOverlayFont) {
    // The recorded call comes from the fixture's own set-up, which runs a reset. Exactly one font
    // may have been made by then.
    EXPECT_EQ(device->CallsStartingWith("CreateOverlayFont"),
              std::vector<std::string>{"CreateOverlayFont MS Shell Dlg 14 400"});
    EXPECT_TRUE(LogHas("Device::DeviceReset()"));
}

// The brightening curve as the gamma setting defines it, from its three constants.
uint8_t ExpectedGamma(int i, float low, float high, float scale) {
    float x = float(i) / 255.0f;
    // The scale is 1 / (high - low), for instance 1 / 0.65 = 1.538462, so the line reaches 1 at
    // high. The minimum catches rounding that would go above it.
    float e = x <= low ? 0.0f : x >= high ? 1.0f : std::min((x - low) * scale, 1.0f);
    // The value is cut and not rounded, as in the table it is compared with.
    return uint8_t(e * 255.0f);
}

TEST(GammaRamp, FollowsTheCurveOfTheTimeOfDay) {
    GammaRamp ramp;
    std::array<uint8_t, 256> table{};
    for (int timeOfDay : {0, 1, 4, 5}) {
        // Only time of day 1 uses the day curve; the other three share the dim one.
        bool dim = timeOfDay != 1;
        float low = dim ? 0.05f : 0.1f;
        float high = dim ? 0.7f : 0.825f;
        float scale = dim ? 1.538462f : 1.37931f;
        BuildGammaRamp(true, timeOfDay, ramp, table);
        // Chosen around the bends: 0.05 * 255 = 12.75 lies between 12 and 13, and 0.825 * 255 =
        // 210.4 between 210 and 211. Both curves are checked at all the points.
        for (int i : {0, 12, 13, 26, 27, 64, 128, 179, 180, 210, 211, 255}) {
            EXPECT_EQ(table[size_t(i)], ExpectedGamma(i, low, high, scale)) << timeOfDay << " " << i;
            float x = float(i) / 255.0f;
            float e = x <= low ? 0.0f : x >= high ? 1.0f : std::min((x - low) * scale, 1.0f);
            // The ramp comes from the exact value and not from the table's byte. For e = 0.5 it is
            // 32767, while the table's 127 times 257 would give 32639.
            EXPECT_EQ(ramp.red[size_t(i)], uint16_t(e * 255.0f * 257.0f));
            EXPECT_EQ(ramp.blue[size_t(i)], ramp.red[size_t(i)]);
        }
    }
    // Spot values: the day curve is black up to 0.1 and white from 0.825.
    BuildGammaRamp(true, 1, ramp, table);
    EXPECT_EQ(table[25], 0);
    // 128 / 255 is 0.502; less 0.1 and scaled that is 0.554, which gives 141.
    EXPECT_EQ(table[128], uint8_t((128 / 255.0f - 0.1f) * 1.37931f * 255.0f));
    EXPECT_EQ(table[211], 255);
    EXPECT_EQ(ramp.green[255], 65535);

    // With gamma off both are the identity. The factor 257 spreads a byte over 16 bits, so 255
    // becomes exactly 65535.
    BuildGammaRamp(false, 0, ramp, table);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table[size_t(i)], i);
        ASSERT_EQ(ramp.red[size_t(i)], i * 257);
    }
}

TEST_F(RenderTest, GammaBrightensOnlyFullScreenWithTheSettingOn) {
    App::Get().CreateSettings(nullptr);
    App::Get().GetSettings()->SetGamma(true);
    // Switching the mode sets the ramp by itself; no call to SetGammaRamp is needed here.
    device->SetFullscreen(true);
    EXPECT_TRUE(device->IsFullscreen());
    EXPECT_NE(device->GetFullscreenSince(), 0u);
    // Entry 25 lies below the day curve's 0.1 and is 0. The dim curve would give 18, so this also
    // shows which curve is in use.
    EXPECT_EQ(device->GetGammaTable()[25], 0);
    EXPECT_EQ(device->appliedRamp.red[255], 65535);
    EXPECT_EQ(device->appliedRamp.red[25], 0);

    App::Get().GetSettings()->SetGamma(false);
    // The setting is read when the ramp is set, so the ramp has to be set again after each change
    // of it.
    device->SetGammaRamp();
    EXPECT_EQ(device->GetGammaTable()[25], 25);
    EXPECT_EQ(device->appliedRamp.red[25], 25 * 257);

    App::Get().GetSettings()->SetGamma(true);
    device->SetGammaRamp();
    // The setting stays on, yet leaving full screen must bring back the identity ramp, or the
    // whole desktop would stay brightened.
    device->SetFullscreen(false);
    EXPECT_EQ(device->GetFullscreenSince(), 0u);
    EXPECT_EQ(device->GetGammaTable()[25], 25);
    EXPECT_EQ(device->appliedRamp.red[25], 25 * 257);
    EXPECT_TRUE(LogHas("Setting fullscreen mode"));
    EXPECT_TRUE(LogHas("Setting windowed mode"));
    // The settings live in the App and not in the fixture, so a test that creates them must delete
    // them too.
    App::Get().DeleteSettings();
}

struct ScreenshotCase {
    int32_t width;
    int32_t height;
    bool pow2;
    // The one CreateTexture call the capture must make, written as the test device records it.
    std::string captureTexture;
};

class DeviceScreenshot : public RenderTest, public ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(DeviceScreenshot, CapturesTheWholeViewport) {
    const ScreenshotCase& c = GetParam();
    device->SetMemoryFlags(false, c.pow2);
    device->SetViewportSize(c.width, c.height);
    std::vector<std::pair<std::string, Platform::Image>> written;
    // Keeps the image instead of writing a file; returning true reports success. The lambda refers
    // to a local vector, so no capture may run after the test body.
    device->SetScreenshotWriter([&](const std::string& path, const Platform::Image& image, std::string&) {
        written.emplace_back(path, image);
        return true;
    });
    device->frontBufferColor = 0xFF102030;
    // Only stores the path. The picture is taken when the scene ends.
    device->RequestScreenshot("shot.bmp");
    // Drops the calls made so far, so the list checked below holds only textures made for the
    // capture.
    device->calls.clear();
    RenderContext context{Transform(), Matrix()};
    ASSERT_TRUE(device->BeginScene());
    device->EndScene(context);
    EXPECT_EQ(device->CallsStartingWith("CreateTexture"), std::vector<std::string>{c.captureTexture});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, "shot.bmp");
    EXPECT_EQ(written[0].second.width, c.width);
    EXPECT_EQ(written[0].second.height, c.height);
    // The last pixel shows that the picture is cut to the viewport: at 800x600 it comes from (799,
    // 599) of a 1024x1024 texture.
    EXPECT_EQ(written[0].second.At(c.width - 1, c.height - 1), 0xFF102030u);
    // An empty path means that the request is done; otherwise the next frame would capture again.
    EXPECT_TRUE(device->GetScreenshotPath().empty());
}

// With the rule on, the texture is a square whose side is the larger viewport side raised to a
// power of two. 3x2 shows it best: 2 would do for the height, but the texture is 4x4.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceScreenshot,
                         ::testing::Values(ScreenshotCase{800, 600, true, "CreateTexture 1024x1024"},
                                           ScreenshotCase{1600, 1200, true, "CreateTexture 2048x2048"},
                                           ScreenshotCase{1600, 1200, false, "CreateTexture 1600x1200"},
                                           ScreenshotCase{3, 2, true, "CreateTexture 4x4"}));

TEST_F(RenderTest, ScreenshotAppliesGammaAndLogsAFailedCapture) {
    App::Get().CreateSettings(nullptr);
    device->SetFullscreen(true);
    int written = 0;
    Platform::Image last;
    // Decides the writer's result: an empty reason means success, any other text a failure with
    // that reason.
    std::string writerReason;
    device->SetScreenshotWriter([&](const std::string&, const Platform::Image& image, std::string& reason) {
        ++written;
        last = image;
        reason = writerReason;
        return writerReason.empty();
    });
    // Alpha 0, red and green 0x80, blue 0x19. Blue differs so that swapped channels would show.
    device->frontBufferColor = 0x00808019;
    device->RequestScreenshot("a.bmp");
    RenderContext context{Transform(), Matrix()};
    device->EndScene(context);
    ASSERT_EQ(written, 1);
    const auto& table = device->GetGammaTable();
    // Each channel goes through the gamma table, and alpha becomes 0xFF whatever the front buffer
    // held.
    EXPECT_EQ(last.At(0, 0), 0xFF000000u | (uint32_t(table[0x80]) << 16) | (uint32_t(table[0x80]) << 8) | table[0x19]);

    device->frontBufferResult = ResultInvalidCall;
    device->RequestScreenshot("b.bmp");
    device->EndScene(context);
    // The read failed, so the writer was not called again. The path is cleared all the same, which
    // keeps a failing capture from being tried every frame.
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(device->GetScreenshotPath().empty());
    EXPECT_TRUE(LogHas("Device error getting front buffer 8A3D0001H: Invalid call"));
    // The walkthrough tells the user why no file came of it, once.
    EXPECT_EQ(device->TakeScreenshotFailure(), "The picture of the view could not be read.");
    // Taking the reason also clears it, so a second call finds nothing.
    EXPECT_EQ(device->TakeScreenshotFailure(), "");

    device->frontBufferResult = ResultOk;
    writerReason = "The disk is full.";
    device->RequestScreenshot("c.bmp");
    device->EndScene(context);
    // This time the picture was read and the writer ran, and the failure is the writer's own.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(device->TakeScreenshotFailure(), "The disk is full.");
    writerReason.clear();
    device->RequestScreenshot("d.bmp");
    device->EndScene(context);
    // A capture that succeeds leaves no reason behind.
    EXPECT_EQ(device->TakeScreenshotFailure(), "");
    App::Get().DeleteSettings();
}

// Counts the loss and reset notices sent to an active control, to show that they come in pairs
// even when a reset has to be repeated.
class DeviceCounter : public Control {
public:
    DeviceCounter() : Control(0, 1) {}
    void OnDeviceLost() override { ++lost; }
    void OnDeviceReset() override { ++reset; }
    int lost = 0;
    int reset = 0;
};

TEST_F(RenderTest, LostDeviceIsResetOnceTheDriverAllows) {
    DeviceCounter counter;
    App::Get().AddActiveControl(&counter);

    device->presentResult = ResultDeviceLost;
    device->Present();
    // The first Present finds the device lost; this one must return without reaching the driver,
    // so only one call is recorded.
    device->Present();
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(device->CallsStartingWith("Present").size(), 1u);
    std::string log = Log();
    // The first and last places found are the same, so the loss was not logged twice.
    EXPECT_EQ(log.find("Device lost"), log.rfind("Device lost"));

    // Still lost in the driver: nothing happens.
    device->cooperativeLevel = ResultDeviceLost;
    device->CheckLostDevice();
    EXPECT_EQ(device->CallsStartingWith("Reset").size(), 0u);

    // Resets wait while the main window is being sized.
    device->cooperativeLevel = ResultDeviceNotReset;
    bool sizing = true;
    // The query refers to the local variable, so changing that below is enough to let the reset go
    // ahead.
    device->SetSizeMoveQuery([&] { return sizing; });
    device->CheckLostDevice();
    EXPECT_EQ(device->CallsStartingWith("Reset").size(), 0u);

    // A failed reset leaves the device lost and is tried again; resources are released only once.
    sizing = false;
    // One failure is lined up; once it is used, the next reset succeeds.
    device->resetResults = {ResultDeviceLost};
    device->CheckLostDevice();
    EXPECT_TRUE(device->IsLost());
    // Controls let go of their resources before the reset is tried, and hear of the reset only
    // after it has worked.
    EXPECT_EQ(counter.lost, 1);
    EXPECT_EQ(counter.reset, 0);
    EXPECT_TRUE(LogHas("Device reset failed 8A3D0004H: Device lost"));

    device->CheckLostDevice();
    EXPECT_FALSE(device->IsLost());
    EXPECT_EQ(counter.lost, 1);
    EXPECT_EQ(counter.reset, 1);
    EXPECT_EQ(device->CallsStartingWith("Reset").size(), 2u);
    // One font from the fixture's set-up and one after the reset that worked; the failed one made
    // none.
    EXPECT_EQ(device->CallsStartingWith("CreateOverlayFont").size(), 2u);

    device->presentResult = ResultOk;
    device->Present();
    EXPECT_EQ(device->CallsStartingWith("Present").size(), 2u);
    // The counter is a local object, so it must be taken off the App's list before it goes out of
    // scope.
    App::Get().RemoveActiveControl(&counter);
}

TEST_F(RenderTest, DeviceRegistersItselfUntilDestroyed) {
    EXPECT_EQ(Device::GetCurrent(), device.get());
    {
        TestDevice failing;
        failing.createSucceeds = false;
        EXPECT_FALSE(failing.Init(nullptr, nullptr));
        // The newest device becomes the current one even though its Init failed, so a current
        // device is not proof of a working one.
        EXPECT_EQ(Device::GetCurrent(), &failing);
    }
    // Destroying it clears the entry and does not bring back the fixture's device.
    EXPECT_EQ(Device::GetCurrent(), nullptr);
}

} // namespace

// The names software rasterisers give themselves, and graphics chips whose names share words with them.
TEST(ProcessorRasteriser, KnownByTheAdaptersName) {
    // The name may stand anywhere in the text, as in the zink entry that has llvmpipe in brackets.
    // A shared word is not enough: the Radeon entry mentions LLVM and must still count as
    // hardware, and so must an empty name.
    const struct {
        const char* description;
        bool processor;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        {"Google SwiftShader", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"GDI Generic", true},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"virgl (NVIDIA GeForce GTX 1080)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsProcessorRasteriser(c.description), c.processor) << c.description;
    }
}
