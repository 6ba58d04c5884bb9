// The stage the sample gardens are built and checked on: the program's own document, object classes and
// data, set up without a main window. It reads the data folder of an install tree, keeps its settings in
// memory, draws on the software device in an off-screen window, and runs frames on a clock of its own,
// so that the terrain rebuilds under new objects and every object settles as it does in the program.
#pragma once

#include "core/App.h"
#include "document/Scene.h"
#include "platform/decode/Image.h"

#include <memory>
#include <string>

class View;

namespace Samples {

// The device the stage draws with: the software device (the default, and what the build uses) or the
// hardware device, for a look at a garden as both draw it.
enum class StageDevice { Software, Hardware };

class SampleStage {
public:
    // The stage over the install folder (the one holding "data"), logging into the log file; null, with
    // the reason, when the window system or the device does not start.
    static std::unique_ptr<SampleStage> Create(const std::string& installFolder, const std::string& logFile,
                                               std::string& reason, StageDevice device = StageDevice::Software);
    ~SampleStage();
    SampleStage(const SampleStage&) = delete;
    SampleStage& operator=(const SampleStage&) = delete;

    Scene& GetScene() { return *scene; }
    View& GetView() { return *view; }

    // A new object of the class, in the scene at once.
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        if (object != nullptr) {
            scene->AddObject(object, true);
        }
        return object;
    }

    // One frame of the given length: the App's clocks move on by it and the scene updates.
    void Frame(float seconds = 0.04f);
    // Frames until the terrain has rebuilt under new objects and the objects follow it.
    void Settle();
    // The walkthrough at the time of day, its lighting built first; false when it does not start.
    bool StartWalkthrough(int32_t timeOfDay);
    // The scene drawn from the eye towards the target on the stage's device, the sky's colour behind it.
    Platform::Image Render(const Vec3& eye, const Vec3& target, int32_t width, int32_t height);

private:
    struct Parts;
    explicit SampleStage(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> parts;
    View* view = nullptr;
    Scene* scene = nullptr;
};

} // namespace Samples
