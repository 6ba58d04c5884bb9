/*
 * Stands in for the graphics device in drawing tests: draws nothing, but keeps calls as text and
 * copied vertices in the device's public lists, which a test reads afterwards. Results come from
 * fields the test sets beforehand. The fixtures open the scratch folder, log, libraries and
 * texture reader first and the device last, and take them down in the opposite direction. Images
 * come from maps in memory, looked up by a normalised path. The fixed clock is shared between the
 * fixture, which zeroes it, and the frame runner, which moves it on.
 */
#include "RenderTestSupport.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "core/TextFormat.h"
#include "platform/decode/ImageFile.h"
#include "render/Material.h"
#include "support/Files.h"

namespace {

// The clock of RunFixedFrame: it never runs back within a test, and each test starts it again at the App's
// current time, as a new process would.
uint32_t s_fixedClock = 0;
uint32_t FixedClock() { return s_fixedClock; }

// Adding and looking up both go through this, so "Data/Wood.TGA" and "data\wood.tga" meet at the
// same entry. A map filled without it would miss.
std::string Key(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        c = ToLowerAscii(c == '/' ? '\\' : c);
    }
    return key;
}

class RecordingFont : public OverlayFont {
public:
    // The device is borrowed, so the font must not draw after its device is gone.
    explicit RecordingFont(TestDevice* owner) : device(owner) {}
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t color) override {
        (void)color;
        // Text and position share one string: "Score" drawn at 10, 20 is kept as "Score@10,20".
        // The colour is not kept.
        device->overlayTexts.push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y));
    }

private:
    TestDevice* device;
};

} // namespace

TestDevice::TestDevice() = default;
TestDevice::~TestDevice() = default;

DeviceResult TestDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                            std::unique_ptr<VertexBuffer>& out) {
    out = std::make_unique<VertexBuffer>(length, usage, vertexFormat, pool);
    return ResultOk;
}

DeviceResult TestDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat, MemoryPool pool,
                                           std::unique_ptr<IndexBuffer>& out) {
    out = std::make_unique<IndexBuffer>(length, usage, pool);
    return ResultOk;
}

DeviceResult TestDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       PixelFormat format, MemoryPool pool, std::unique_ptr<TextureImage>& out) {
    // Recorded before the attempt, so a refused size shows up in the calls too.
    Record("CreateTexture " + std::to_string(width) + "x" + std::to_string(height));
    out = TextureImage::Create(int32_t(width), int32_t(height), int32_t(levels), usage, format, pool);
    // A null image is the one sign of refusal, and it becomes an error code for the caller.
    return out != nullptr ? ResultOk : ResultInvalidCall;
}

// The four slots hold just the latest binding and add nothing to the calls; a null pointer empties
// a slot.
void TestDevice::SetTexture0(Texture* texture) { boundTextures[0] = texture; }
void TestDevice::SetTexture1(Texture* texture) { boundTextures[1] = texture; }
void TestDevice::SetTexture2(Texture* texture) { boundTextures[2] = texture; }
void TestDevice::SetTexture3(Texture* texture) { boundTextures[3] = texture; }
void TestDevice::SetEnvironmentMap(Texture*) { Record("SetEnvironmentMap"); }
void TestDevice::SetEnvironmentCube(CubeTexture*) { Record("SetEnvironmentCube"); }
void TestDevice::SetMaterial(const Material&) { Record("SetMaterial"); }

void TestDevice::SetTransforms(const Matrix& world, const Matrix&, const Matrix&, const Matrix&, const Matrix&) {
    lastWorld = world;
}

void TestDevice::SelectShader(int32_t row) {
    // The base class runs first, so the shared device state follows the selection as well as the
    // record.
    Device::SelectShader(row);
    Record("SelectShader " + std::to_string(row));
}

void TestDevice::DrawIndexed(int32_t vertexCount, int32_t triangleCount) {
    Record("DrawIndexed " + std::to_string(vertexCount) + " " + std::to_string(triangleCount));
}

void TestDevice::DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) {
    Record("DrawIndexedStrip " + std::to_string(vertexCount) + " " + std::to_string(triangleCount));
}

void TestDevice::DrawSpriteFan(const SpriteVertex* vertices, int32_t count) {
    // The vertices are copied, since the caller's array need not outlive the call. The count is of
    // vertices, not triangles.
    spriteFans.emplace_back(vertices, vertices + count);
}

void TestDevice::DrawScreenFan(const ScreenVertex* vertices, int32_t count) {
    screenFans.emplace_back(vertices, vertices + count);
}

void TestDevice::DrawLineList(const ColorVertex* vertices, int32_t count) {
    lineLists.emplace_back(vertices, vertices + count);
    // Pushed together with the list itself, so that both vectors stay the same length and one
    // index serves for both.
    lineListsOverScene.push_back(GetLinesOverScene());
}

void TestDevice::DrawLineStrip(const ColorVertex* vertices, int32_t count) {
    lineStrips.emplace_back(vertices, vertices + count);
}

bool TestDevice::CreateDevice() {
    // The base class's flag and the returned value must agree, so both come from the same field.
    SetDeviceCreated(createSucceeds);
    return createSucceeds;
}

DeviceResult TestDevice::Reset() {
    Record("Reset");
    // Results are used from the front. With two failures queued, the first two resets fail and the
    // third succeeds.
    if (resetResults.empty()) {
        return ResultOk;
    }
    DeviceResult result = resetResults.front();
    resetResults.erase(resetResults.begin());
    return result;
}

DeviceResult TestDevice::PresentOnDevice() {
    Record("Present");
    return presentResult;
}

void TestDevice::ApplyGammaRamp(const GammaRamp& ramp) {
    appliedRamp = ramp;
    ++rampsApplied;
}

std::unique_ptr<OverlayFont> TestDevice::CreateOverlayFont(const char* face, int32_t height, int32_t weight) {
    Record(std::string("CreateOverlayFont ") + face + " " + std::to_string(height) + " " + std::to_string(weight));
    return std::make_unique<RecordingFont>(this);
}

DeviceResult TestDevice::ReadFrontBuffer(Surface& frame) {
    // On failure the caller's surface is left as it was.
    if (Failed(frontBufferResult)) {
        return frontBufferResult;
    }
    // The frame takes the viewport's size and is filled with one colour, so a test knows each
    // pixel in advance.
    frame = Surface(int32_t(GetViewport().width), int32_t(GetViewport().height), PixelFormat::A8R8G8B8);
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            frame.SetPixel(x, y, frontBufferColor);
        }
    }
    return ResultOk;
}

std::vector<std::string> TestDevice::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // Searching backwards from position 0 can match only at the start of the call. An empty
        // prefix matches every call.
        if (call.rfind(prefix, 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

bool MemoryTextureReader::ReadImage(const std::string& path, Platform::Image& out, bool& tga) {
    // Noted before the lookup, so attempts at absent files count as reads too.
    reads.push_back(path);
    auto found = images.find(Key(path));
    if (found == images.end()) {
        return false;
    }
    out = found->second;
    // Decided from the path alone; the stored image carries no file type.
    tga = FindNoCase(path.c_str(), ".tga") != nullptr;
    return true;
}

bool MemoryTextureReader::Exists(const std::string& path) {
    return images.count(Key(path)) != 0 || cubes.count(Key(path)) != 0;
}

bool MemoryTextureReader::ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) {
    reads.push_back(path);
    auto found = cubes.find(Key(path));
    if (found == cubes.end()) {
        return false;
    }
    faces = found->second;
    return true;
}

void MemoryTextureReader::AddImage(const std::string& path, const Platform::Image& image) { images[Key(path)] = image; }

void MemoryTextureReader::AddCube(const std::string& path, const std::array<std::vector<Platform::Image>, 6>& faces) {
    cubes[Key(path)] = faces;
}

void LibrariesTest::OpenLibraries(TextureFileReader* reader) {
    scratchFolder = std::make_unique<ScratchFolder>();
    scratch = scratchFolder->Path();
    App& app = App::Get();
    // The folder must exist by now, as the log is made in it. A failure returns from this method
    // only, so a calling SetUp has to check for it, as RenderTest does.
    ASSERT_TRUE(app.OpenLog((scratch + "/log.txt").c_str()));
    app.CreateLibraries();
    app.SetCurrentTime(1000);
    // The App's time is 1000 here, so the first fixed frame lifts the clock from 0 to 1000 before
    // adding its step.
    s_fixedClock = 0;
    SetTextureFileReader(reader);
}

void LibrariesTest::CloseLibraries() {
    // The libraries go while their reader is still installed, and the log is closed before the
    // folder that holds it is removed.
    App::Get().DeleteLibraries();
    SetTextureFileReader(nullptr);
    LogFile::Get().Close();
    scratchFolder.reset();
}

std::string LibrariesTest::Log() const { return ReadWholeFile(scratch + "/log.txt"); }

void RenderTest::SetUp() {
    // The default texture is in the reader before anything can ask for it.
    reader.AddImage(Texture::DefaultFile, Platform::Image(8, 8, 0xFF808080));
    ASSERT_NO_FATAL_FAILURE(OpenLibraries(&reader));
    device = std::make_unique<TestDevice>();
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    device->SetViewportSize(640, 480);
}

void RenderTest::TearDown() {
    // These textures are let go while the device and the libraries still exist.
    ReleaseDefaultMaterialTextures();
    device.reset();
    CloseLibraries();
}

bool ReadBmpImage(const std::string& path, Platform::Image& out) {
    const std::string bytes = ReadWholeFile(path);
    // The decoder gets a view of the string's bytes, which stay alive until it returns.
    return Platform::DecodeBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out);
}

namespace {

// Lets the App run a frame without a window: it is always ready, never being sized, and has
// nothing to redraw.
class AlwaysRunningHost : public App::FrameHost {
public:
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

// Replaces both waits, so a frame takes no real time.
void NoSleep(uint32_t) {}

} // namespace

void RunFixedFrame(float seconds) {
    App& app = App::Get();
    AlwaysRunningHost host;
    if (s_fixedClock < app.GetCurrentTime()) {
        s_fixedClock = app.GetCurrentTime();
    }
    // Fractions of a millisecond are cut off: 0.5 seconds after time 1000 gives 1500, while a step
    // under 0.001 leaves the clock still.
    s_fixedClock += uint32_t(seconds * 1000.0f);
    app.SetClock(FixedClock, NoSleep, NoSleep);
    app.SetFrameHost(&host);
    app.SetFixedStep(seconds);
    app.Frame();
    app.SetFixedStep(0.0f);
    // The host lives on this function's stack, so the App must let go of it before the return. The
    // step and the clock are put back as well, so nothing fixed remains between frames.
    app.SetFrameHost(nullptr);
    app.SetClock(nullptr, nullptr, nullptr);
}
