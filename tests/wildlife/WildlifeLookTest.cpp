// A contact sheet of the butterflies and fish, drawn by the software device: each model in a row, each
// clip at four times across it. The sheets go into the test's scratch folder (butterflies.png,
// fish.png); with QM_KEEP_SCRATCH set they stay for a look. Every picture must show its animal whole
// and in its own colours.
#include "water/WaterFixture.h"

#include "objects/ambient/PondWildlife.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/Animation.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/ModelLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using water::WaterTest;

// Square, as the software device's off-screen pictures are drawn.
constexpr int TileWidth = 128;
constexpr int TileHeight = 128;
constexpr uint32_t Backdrop = 0xFF5A7A50u;

class WildlifeLookTest : public WaterTest {
protected:
    void SetUp() override {
        builtData = true;
        WaterTest::SetUp();
    }
};

struct Sheet {
    const char* file;
    const char* folder;
    std::vector<std::string> models;
    std::vector<std::string> clips;
    Vec3 eye;
    Vec3 target;
};

// Poses the model as the clip has it at the time.
void Pose(Model& model, Animation* clip, float time) {
    AnimationTrack track(&model, clip, true);
    if (!track.Bind(&model)) {
        return;
    }
    for (size_t i = 0; i < track.GetBindings().size(); ++i) {
        track.EvaluateChannel(i, time);
        const ChannelBinding& b = track.GetBindings()[i];
        Matrix pose = b.rotation.ToMatrix();
        pose.SetTranslation(b.position);
        b.node->SetMatrix(pose);
    }
    model.SetBoundsStale();
}

TEST_F(WildlifeLookTest, EveryAnimalAtFourTimesOfEachClip) {
    device.reset();
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, TileWidth, TileHeight}, Platform::WindowStyle::Popup));
    Model* showing = nullptr;
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) {
        context.BeginFrame();
        if (showing != nullptr) {
            showing->Draw(context);
        }
        context.FlushTransparent();
    };
    // Close enough for an animal a few inches long.
    hooks.viewProjection = [] { return ViewProjection{0.7f, 1.0f, 1000.0f}; };
    std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
    ASSERT_TRUE(soft->Init(&window, nullptr));

    std::vector<Sheet> sheets = {
        {"fish.png",
         PondWildlife::FishFolder,
         {},
         {"fish_idle.qva", "fish_swim_slow.qva", "fish_swim_fast.qva", "fish_eat.qva"},
         Vec3(9, 20, -3),
         Vec3(0, 0, -1.0f)},
        {"butterflies.png",
         PondWildlife::ButterflyFolder,
         {},
         {"butterfly_flying.qva", "butterfly_idle.qva"},
         Vec3(6.0f, 7.0f, 5.0f),
         Vec3(0, 0.6f, -0.2f)},
    };
    for (const char* name : PondWildlife::FishVarieties) {
        sheets[0].models.push_back(name);
    }
    for (const char* name : PondWildlife::ButterflySpecies) {
        sheets[1].models.push_back(name);
    }
    for (const Sheet& sheet : sheets) {
        const int columns = int(sheet.clips.size()) * 4;
        Platform::Image image(TileWidth * columns, TileHeight * int(sheet.models.size()), Backdrop);
        Transform camera;
        camera.SetLookAt(sheet.eye, sheet.target, Vec3(0, 1, 0));
        for (size_t row = 0; row < sheet.models.size(); ++row) {
            // Loaded with the device current, as the walkthrough loads them.
            Model* model = GetModelInstance(std::string(sheet.folder) + sheet.models[row] + ".qvm", "");
            ASSERT_NE(model, nullptr);
            showing = model;
            for (size_t c = 0; c < sheet.clips.size(); ++c) {
                Animation* clip = GetAnimation(std::string(sheet.folder) + sheet.clips[c]);
                for (int k = 0; k < 4; ++k) {
                    SCOPED_TRACE(sheet.models[row] + " " + sheet.clips[c] + " at quarter " + std::to_string(k));
                    Pose(*model, clip, clip->GetLength() * float(k) / 4.0f);
                    const Platform::Image tile = soft->RenderToBitmap(camera, nullptr, TileWidth, TileHeight, Backdrop);
                    ASSERT_EQ(tile.width, TileWidth);
                    int covered = 0;
                    bool edge = false;
                    for (int y = 0; y < TileHeight; ++y) {
                        for (int x = 0; x < TileWidth; ++x) {
                            const uint32_t p = tile.At(x, y);
                            image.At(int(c) * 4 * TileWidth + k * TileWidth + x, int(row) * TileHeight + y) = p;
                            if (p != Backdrop) {
                                ++covered;
                                edge |= x == 0 || y == 0 || x == TileWidth - 1 || y == TileHeight - 1;
                            }
                        }
                    }
                    EXPECT_GT(covered, TileWidth * TileHeight / 40) << "the animal shows";
                    EXPECT_FALSE(edge) << "the animal shows whole";
                }
            }
        }
        showing = nullptr;
        Platform::WritePng(Platform::Bitmap(image), scratch + "/" + sheet.file);
    }
    soft.reset();
    window.Destroy();
}

} // namespace
