// The sky's test environment: the render fixture with the build's data folder (where the sky model
// is), the settings, a scene holding the sky, and a device that keeps the view matrix of every draw.
#pragma once

#include "landscape/ListScene.h"
#include "support/RenderTestSupport.h"

#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "objects/ambient/Skybox.h"
#include "platform/window/Window.h"

#include <memory>
#include <vector>

namespace skyfixture {

class ViewRecordingDevice : public TestDevice {
public:
    void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& a, const Matrix& b,
                       const Matrix& c) override {
        currentView = view;
        TestDevice::SetTransforms(world, view, a, b, c);
    }
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override {
        drawViews.push_back(currentView);
        TestDevice::DrawIndexed(vertexCount, triangleCount);
    }
    CaptureState GetCaptureState() const override { return captureState; }

    Matrix currentView;
    std::vector<Matrix> drawViews;
    CaptureState captureState = CaptureState::None;
};

// The settings tell the scene's sky of each new time of day, as the program's settings host does.
class SkyTimeHost : public SettingsHost {
public:
    void SetSkyTimeOfDay(int32_t index) override { SetSceneSkyTimeOfDay(index); }
};

class SkyTest : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new sky in the scene, registered as the scene does it.
    Skybox* MakeSky();
    // A hidden window of that size for a real device to draw into, in place of the recording device;
    // null when windows cannot be made here.
    std::unique_ptr<Platform::Window> OpenLookWindow(int32_t width, int32_t height);
    ViewRecordingDevice& Recorder() { return static_cast<ViewRecordingDevice&>(*device); }

    std::unique_ptr<DataFileSystem> files;
    SkyTimeHost settingsHost;
    std::unique_ptr<ListScene> scene;
    Skybox* sky = nullptr;
};

} // namespace skyfixture
