/*
 * Prepares what each sky test runs in and makes the sky under test. SetUp replaces the base
 * fixture's device with one that records views, then creates the settings and registers the
 * classes before the scene. TearDown goes the other way: the scene and the pending deletes go
 * first, while the settings and the files still exist.
 */
#include "SkyFixture.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "objects/ambient/AmbientClasses.h"
#include "support/TestPaths.h"

#include <filesystem>

namespace skyfixture {

void SkyTest::SetUp() {
    RenderTest::SetUp();
    device.reset();
    device = std::make_unique<ViewRecordingDevice>();
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    device->SetViewportSize(640, 480);
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    App::Get().CreateSettings(&settingsHost);
    RegisterAmbientClasses();
    RegisterDocumentClasses();
    scene = std::make_unique<ListScene>();
}

void SkyTest::TearDown() {
    scene.reset();
    App::Get().FlushDeletes();
    App::Get().DeleteSettings();
    files.reset();
    RenderTest::TearDown();
}

Skybox* SkyTest::MakeSky() {
    Control* control = App::Get().CreateControl(ClassIds::Skybox);
    auto* made = dynamic_cast<Skybox*>(control);
    if (made == nullptr) {
        return nullptr;
    }
    scene->AddObject(made, false);
    RegisterSceneSky(made);
    return made;
}

std::unique_ptr<Platform::Window> SkyTest::OpenLookWindow(int32_t width, int32_t height) {
    // The recording device is gone from here on, so Recorder must not be used after this call.
    device.reset();
    if (!Platform::InitWindowing()) {
        return nullptr;
    }
    auto window = std::make_unique<Platform::Window>();
    if (!window->CreateTopLevel(nullptr, {0, 0, width, height}, Platform::WindowStyle::Popup)) {
        return nullptr;
    }
    return window;
}

} // namespace skyfixture
