// The walkthrough camera's marker model: it reads back, its eye is at the origin and it looks along +z, the
// way the camera path turns it, so the lens reaches forward of everything else and the body lies behind.
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/FileStream.h"
#include "render/Model.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CameraModelTest : public testing::Test {
protected:
    void SetUp() override { App::Get().CreateLibraries(); }
    void TearDown() override { App::Get().DeleteLibraries(); }
};

TEST_F(CameraModelTest, LooksAlongPlusZFromTheOrigin) {
    auto model = std::make_unique<Model>("data\\ui\\camera.qvm");
    FileStream stream;
    ASSERT_TRUE(stream.Open(BuiltDataPath("ui/camera.qvm").c_str(), "rb"));
    ASSERT_TRUE(model->Read(stream));
    ModelNode* lens = model->FindNode("lens");
    ModelNode* body = model->FindNode("body");
    ASSERT_NE(lens, nullptr);
    ASSERT_NE(body, nullptr);
    const BoundingBox all = model->GetBounds();
    ASSERT_TRUE(all.IsValid());
    EXPECT_TRUE(all.min.x < 0 && all.max.x > 0 && all.min.y < 0 && all.max.y > 0 && all.min.z < 0 && all.max.z > 0)
        << "the eye is inside the model";
    EXPECT_GT(all.max.z, 4.0f) << "the lens reaches forward";
    EXPECT_LT(all.min.z, -10.0f) << "the body lies behind the eye";
    // Camera-sized in inches: visible in a garden, not a building.
    EXPECT_LT(all.max.y - all.min.y, 24.0f);
    EXPECT_LT(all.max.x - all.min.x, 24.0f);
}

} // namespace
