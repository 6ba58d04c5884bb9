// The model library: keyed private copies, generated models under names nobody else may take, aging that
// deletes the copies and generated models nobody holds, and a teardown that copies cannot trip over.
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
    // The counter went up first, once per call; the copies are named by it, and the library holds them
    // under no name, since nobody can ask for them again.
    EXPECT_EQ(App::Get().GetNameCounter(), counter + 2);
    EXPECT_EQ(first->Resource::GetName(), ModelInstanceKey(FixtureName, std::to_string(counter + 1)));
    ResourceLibrary& library = *App::Get().GetLibrary(App::ResourceKind::Model);
    EXPECT_EQ(library.Find(ModelInstanceKey(FixtureName, std::to_string(counter + 2))), nullptr);

    // A named copy asked for again is the one made first, with whatever its owner changed.
    Model* left = GetModelInstance(FixtureName, "left");
    ASSERT_NE(left, nullptr);
    left->GetRoot().SetMatrix(Matrix::Scaling(3, 3, 3));
    EXPECT_EQ(GetModelInstance(FixtureName, "left"), left);
    EXPECT_EQ(left->GetRoot().GetMatrix()._11, 3.0f);
    EXPECT_EQ(App::Get().GetNameCounter(), counter + 2);
    EXPECT_NE(GetModelInstance(FixtureName, "right"), left);

    // A model that took the key the next number makes is not handed out as that copy, and keeps its name.
    const std::string taken = ModelInstanceKey(FixtureName, std::to_string(App::Get().GetNameCounter() + 1));
    Model* squatter = CreateModel(taken);
    ASSERT_NE(squatter, nullptr);
    Model* third = GetModelInstance(FixtureName, "");
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, squatter);
    EXPECT_EQ(third->GetSource(), base);
    EXPECT_EQ(third->GetTriangleCount(), base->GetTriangleCount());
    EXPECT_EQ(library.Find(taken), squatter);
}

TEST_F(ModelTest, AgingDeletesCopiesAndGeneratedModelsThatOnlyTheLibraryHolds) {
    App& app = App::Get();
    ResourceLibrary& library = *app.GetLibrary(App::ResourceKind::Model);
    ResourceRef<Model> held = GetModelInstance(FixtureName, "");
    ResourceRef<Model> heldGenerated = CreateModel("Text7");
    ASSERT_NE(GetModelInstance(FixtureName, "dropped"), nullptr);
    ASSERT_NE(CreateModel("Picture7"), nullptr);
    Model* base = GetModel(FixtureName);
    ASSERT_TRUE(held);
    const size_t count = library.GetCount();
    const size_t slots = library.GetSlotCount();

    app.SetCurrentTime(5000);
    app.AgeResources();
    EXPECT_TRUE(held->IsLoaded());
    EXPECT_GT(held->GetTriangleCount(), 0);
    EXPECT_TRUE(heldGenerated->IsLoaded());
    EXPECT_TRUE(base->IsLoaded()) << "the held copy keeps its base";
    // Nobody held the other copy or the other generated model: both went, and the copy let go of its base.
    EXPECT_EQ(library.Find(ModelInstanceKey(FixtureName, "dropped")), nullptr);
    EXPECT_EQ(library.Find("Picture7"), nullptr);
    EXPECT_EQ(library.Find("Text7"), heldGenerated.Get());
    EXPECT_EQ(library.GetCount(), count - 2);
    EXPECT_EQ(base->GetRefCount(), 2);

    // The copy held under no name counts, and goes with the aging after its holder let go.
    held = nullptr;
    app.SetCurrentTime(6000);
    app.AgeResources();
    EXPECT_EQ(library.GetCount(), count - 3);
    EXPECT_EQ(base->GetRefCount(), 1);

    // The freed entries are reused, so churn does not grow the library.
    Model* again = GetModelInstance(FixtureName, "dropped");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(CreateModel("Picture7"), nullptr) << "the name is free again";
    EXPECT_EQ(library.GetSlotCount(), slots);
    // Asked for again, the copy is made anew from its base.
    EXPECT_EQ(again->GetSource(), base);
    EXPECT_EQ(again->GetTriangleCount(), base->GetTriangleCount());
    EXPECT_FALSE(LogHas("not found")) << Log();
}

TEST_F(ModelTest, ChurnOfCopiesKeepsTheLibraryBounded) {
    App& app = App::Get();
    ResourceLibrary& library = *app.GetLibrary(App::ResourceKind::Model);
    ResourceRef<Model> held;
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        // A fresh copy on every change, as a lamp takes on every move, and the old one dropped.
        held = GetModelInstance(FixtureName, "");
        if (i % 10 == 9) {
            app.SetCurrentTime(app.GetCurrentTime() + 1000);
            app.AgeResources();
        }
        most = std::max(most, library.GetSlotCount());
    }
    EXPECT_LE(most, 16u);
    EXPECT_TRUE(held->IsLoaded());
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
