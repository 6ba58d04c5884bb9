/*
 * Runs one test body once per device kind with the same window and hooks. Each maker builds a
 * fresh device when called and hands it over only once initialised, so the body decides when the
 * device is created and must check for null.
 */
#include "support/BothDevices.h"

#include "document/Scene.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/DeviceHooks.h"
#include "render/RenderContext.h"

#include <gtest/gtest.h>

void OnBothDevices(Scene& scene, int32_t width, int32_t height,
                   const std::function<void(const char* name, const DeviceMaker& make)>& each) {
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, width, height}, Platform::WindowStyle::Popup));
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) {
        context.BeginFrame();
        scene.Render(&context);
        context.FlushTransparent();
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<Device>(const DeviceHooks&)> make;
    } backEnds[] = {{"software", GetDeviceBackEnds().software}, {"hardware", GetDeviceBackEnds().hardware}};
    for (const auto& backEnd : backEnds) {
        each(backEnd.name, [&]() -> std::unique_ptr<Device> {
            std::unique_ptr<Device> device = backEnd.make(hooks);
            return device->Init(&window, nullptr) ? std::move(device) : nullptr;
        });
        // A fatal assertion inside the callback only returns from the callback, so the loop has to
        // ask for the failure itself or the second device would still run.
        if (testing::Test::HasFatalFailure()) {
            break;
        }
    }
}
