// The model library: keyed private copies, generated models under names nobody else may take, aging of
// copies, and a teardown that copies cannot trip over.
#include "ModelTestSupport.h"

#include "core/App.h"
#include "render/Material.h"
#include "render/ModelLibrary.h"

namespace {

TEST_F(ModelTest, EmptyInstanceTextsMakeNewCopiesNamedOnesAreKept) {
    const int32_t counter = App::Get().GetNameCounter();
    Model* first = GetModelInstance(FixtureName, "");
    Model* second = GetModelInstance(FixtureName, "");
    Model* base = GetModel(FixtureName);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, base);
    EXPECT_EQ(first->GetSource(), base);
    EXPECT_EQ(second->GetSource(), base);
    // The counter went up first, once per call; the copies live in the library under their keys.
    EXPECT_EQ(App::Get().GetNameCounter(), counter + 2);
    EXPECT_EQ(first->Resource::GetName(), ModelInstanceKey(FixtureName, std::to_string(counter + 1)));
    ResourceLibrary& library = *App::Get().GetLibrary(App::ResourceKind::Model);
    EXPECT_EQ(library.Find(ModelInstanceKey(FixtureName, std::to_string(counter + 2))), second);

    // A named copy asked for again is the one made first, with whatever its owner changed.
    Model* left = GetModelInstance(FixtureName, "left");
    ASSERT_NE(left, nullptr);
    left->GetRoot().SetMatrix(Matrix::Scaling(3, 3, 3));
    EXPECT_EQ(GetModelInstance(FixtureName, "left"), left);
    EXPECT_EQ(left->GetRoot().GetMatrix()._11, 3.0f);
    EXPECT_EQ(App::Get().GetNameCounter(), counter + 2);
    EXPECT_NE(GetModelInstance(FixtureName, "right"), left);
}

TEST_F(ModelTest, AgingKeepsAHeldCopyAndItsBase) {
    App& app = App::Get();
    ResourceRef<Model> held = GetModelInstance(FixtureName, "");
    Model* dropped = GetModelInstance(FixtureName, "dropped");
    Model* base = GetModel(FixtureName);
    ASSERT_TRUE(held);
    ASSERT_NE(dropped, nullptr);

    app.SetCurrentTime(5000);
    app.AgeResources();
    EXPECT_TRUE(held->IsLoaded());
    EXPECT_GT(held->GetTriangleCount(), 0);
    EXPECT_TRUE(base->IsLoaded()) << "the held copy keeps its base";
    // Nobody held the other copy: it went, and it let go of its base.
    EXPECT_FALSE(dropped->IsLoaded());
    EXPECT_EQ(dropped->GetSource(), nullptr);
    EXPECT_EQ(base->GetRefCount(), 2);

    // Asked for again, the aged copy is made again from its base rather than from a file of its key.
    EXPECT_EQ(GetModelInstance(FixtureName, "dropped"), dropped);
    EXPECT_TRUE(dropped->IsLoaded());
    EXPECT_EQ(dropped->GetSource(), base);
    EXPECT_EQ(dropped->GetTriangleCount(), base->GetTriangleCount());
    EXPECT_FALSE(LogHas("not found")) << Log();
}

TEST_F(ModelTest, CreatingADuplicateModelIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Model* made = CreateModel("RockBorder1");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsLoaded());
    EXPECT_EQ(made->GetTriangleCount(), 0);
    EXPECT_EXIT(CreateModel("rockborder1"), testing::ExitedWithCode(1),
                "Attempt to create duplicate model rockborder1");
}

class ModelTeardownTest : public ModelTest, public ::testing::WithParamInterface<bool> {};

// The bases are added before their copies, the order in which a teardown that deletes front to back
// would free a base while a copy still holds it.
TEST_P(ModelTeardownTest, CopiesNeverOutliveTheirBases) {
    const bool releaseFirst = GetParam();
    Model* base = GetModel(FixtureName);
    for (const char* instance : {"", "", "named"}) {
        ResourceRef<Model> copy = GetModelInstance(FixtureName, instance);
        ASSERT_TRUE(copy);
    }
    Model* generated = CreateModel("Picture1");
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(base->GetRefCount(), 4);
    if (releaseFirst) {
        ReleaseModelInstances();
        EXPECT_EQ(base->GetRefCount(), 1);
        EXPECT_TRUE(base->IsLoaded());
        EXPECT_TRUE(generated->IsLoaded());
        EXPECT_FALSE(GetModelInstance(FixtureName, "named")->GetSource() == nullptr) << "made again on request";
        ReleaseModelInstances();
    }
    // The material textures of the meshes go with the models; the defaults first, as at shutdown.
    ReleaseDefaultMaterialTextures();
    App::Get().DeleteLibraries();
    App::Get().CreateLibraries();
}

INSTANTIATE_TEST_SUITE_P(Orders, ModelTeardownTest, ::testing::Bool());

} // namespace
