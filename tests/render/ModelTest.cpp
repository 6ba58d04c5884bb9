// Models and model nodes: name conventions, wind sway, the tree operations, copies, skinned drawing and
// picking.
#include "ModelTestSupport.h"

#include "core/App.h"
#include "core/Settings.h"
#include "geometry/TopDownProjection.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/MeshRayQuery.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

namespace {

struct NameCase {
    const char* name;
    bool visible;
    uint32_t amplitude;
};

class NodeNameTest : public ModelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NodeNameTest, AppliesTheConventions) {
    ModelNode node(GetParam().name, nullptr);
    EXPECT_EQ((node.GetFlags() & ModelNodeFlags::Visible) != 0, GetParam().visible);
    EXPECT_EQ(node.GetSway() & 0xFFFF, GetParam().amplitude);
}

INSTANTIATE_TEST_SUITE_P(Names, NodeNameTest,
                         ::testing::Values(NameCase{"FX_spray", false, 0}, NameCase{"leaves_Wind2", true, 1000},
                                           NameCase{"wind0", true, 300}, NameCase{"big_WIND1_top", true, 500},
                                           NameCase{"windy", true, 0}, NameCase{"rewind1", true, 0},
                                           NameCase{"wind", true, 0}, NameCase{"fx", true, 0}));

std::unique_ptr<Mesh> Triangle(float y) {
    std::vector<MeshVertex> vertices = {{0, y, 0, 0, 1, 0, 0, 0}, {0, y, 1, 0, 1, 0, 0, 1}, {1, y, 0, 0, 1, 0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2};
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, 3, 3, Material(), false);
}

RenderContext FrontView() {
    Matrix view;
    view.LookAt(Vec3(0, 20, -100), Vec3(0, 10, 0), Vec3(0, 1, 0));
    Matrix projection;
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    projection._33 = 1.0f;
    projection._34 = 1.0f;
    projection._43 = -1.0f;
    projection._44 = 0.0f;
    return RenderContext(Transform(view), projection);
}

// Nodes sway only while the scene's walkthrough runs, on the hardware device, with wind: that is the
// scene's to switch on (tests/landscape/WalkthroughLightTest.cpp). Without a document's walkthrough no
// node sways, whatever the device and the wind.
TEST_F(ModelTest, NoNodeSwaysOutsideAWalkthrough) {
    App::Get().CreateSettings(nullptr);
    App::Get().GetSettings()->windAmt = 3;
    device->software = false;
    ModelNode::SetGameTime(12.5f);

    Model model("sway");
    model.InitEmpty();
    auto leaves = std::make_unique<ModelNode>("leaves_wind2", &model);
    leaves->AddMesh(Triangle(0));
    model.GetRoot().AddChild(std::move(leaves));
    RenderContext context = FrontView();
    model.Draw(context);
    ASSERT_EQ(drawWorlds.size(), 1u);
    EXPECT_TRUE(drawWorlds[0].NearlyEqual(Matrix::Identity(), 1e-6f));
}

struct CaptureCase {
    CaptureState state;
    bool dynamic;
    bool whole;
    size_t draws; // of the static node's mesh and the dynamic node's mesh
};

class CaptureTest : public ModelTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTest, DynamicPartsDrawOverTheCapturedScene) {
    static_cast<DrawRecordingDevice*>(device.get())->captureState = GetParam().state;
    Model model("capture");
    model.InitEmpty();
    auto still = std::make_unique<ModelNode>("still", &model);
    still->AddMesh(Triangle(0));
    auto moving = std::make_unique<ModelNode>("moving", &model);
    moving->AddMesh(Triangle(1));
    ModelNode* movingNode = moving.get();
    model.GetRoot().AddChild(std::move(still));
    model.GetRoot().AddChild(std::move(moving));
    if (GetParam().whole) {
        model.SetDynamic(GetParam().dynamic, true);
    } else if (GetParam().dynamic) {
        movingNode->SetDynamic(true);
    }
    RenderContext context = FrontView();
    model.Draw(context);
    EXPECT_EQ(drawWorlds.size(), GetParam().draws);
}

INSTANTIATE_TEST_SUITE_P(States, CaptureTest,
                         ::testing::Values(CaptureCase{CaptureState::None, false, false, 2},
                                           CaptureCase{CaptureState::Captured, false, false, 0},
                                           CaptureCase{CaptureState::Capturing, false, false, 2},
                                           CaptureCase{CaptureState::Captured, true, true, 2},
                                           CaptureCase{CaptureState::Capturing, true, true, 0},
                                           CaptureCase{CaptureState::Capturing, true, false, 1},
                                           CaptureCase{CaptureState::Captured, true, false, 1}));

TEST_F(ModelTest, TreeOperations) {
    Model model("tree");
    model.InitEmpty();
    Matrix at;
    at.SetTranslation(5, 6, 7);
    model.GetRoot().SetMatrix(at);
    // Without meshes the bounds are the root's position.
    EXPECT_EQ(model.GetBounds(), BoundingBox(Vec3(5, 6, 7), Vec3(5, 6, 7)));

    auto trunk = std::make_unique<ModelNode>("Trunk", &model);
    auto branch = std::make_unique<ModelNode>("branch", &model);
    branch->AddChild(std::make_unique<ModelNode>("TRUNK", &model));
    branch->AddMesh(Triangle(1));
    ModelNode* branchNode = branch.get();
    ModelNode* shallow = trunk.get();
    trunk->AddChild(std::move(branch));
    model.GetRoot().AddChild(std::move(trunk));

    // Depth first, a node before its children, without regard to case.
    EXPECT_EQ(model.FindNode("trunk"), shallow);
    std::vector<NodeMatch> matches;
    model.FindNodesByPrefix("TR", matches);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[1].parentMatrix.GetTranslation(), Vec3(5, 6, 7));
    EXPECT_EQ(model.GetTriangleCount(), 1);
    EXPECT_EQ(model.GetBounds(), BoundingBox(Vec3(5, 7, 7), Vec3(6, 7, 8)));

    EXPECT_EQ(model.RemoveNode(&model.GetRoot()), nullptr);
    std::unique_ptr<ModelNode> removed = model.RemoveNode(branchNode);
    ASSERT_EQ(removed.get(), branchNode);
    EXPECT_EQ(model.GetTriangleCount(), 0);
    EXPECT_EQ(model.GetBounds(), BoundingBox(Vec3(5, 6, 7), Vec3(5, 6, 7)));
}

TEST_F(ModelTest, InstancesShareTheSourceBuffers) {
    ResourceRef<Model> copy = GetModelInstance(FixtureName, "");
    Model* source = GetModel(FixtureName);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSource(), source);
    EXPECT_EQ(copy->GetName(), FixtureName);
    EXPECT_TRUE(copy->GetFlags() & ModelFlags::FromOwnFile);
    Mesh* copied = copy->FindNode("base")->GetMeshes()[0].get();
    EXPECT_FALSE(copied->OwnsBuffers());
    EXPECT_EQ(copied->GetVertexBuffer(), source->FindNode("base")->GetMeshes()[0]->GetVertexBuffer());
    EXPECT_EQ(copy->FindNode("leaves_wind2")->GetSway(), source->FindNode("leaves_wind2")->GetSway());
    EXPECT_EQ(copy->FindNode("fx_spray")->GetFlags(), source->FindNode("fx_spray")->GetFlags());
    // The copy's bones are bound within the copy.
    EXPECT_EQ(copy->FindNode("body")->GetBones()[0].bone, copy->FindNode("bone_root"));
}

// A copy starts with its source's box, worked out once for its copies; what changes the source's tree
// without a word to its bounds (a vertex rewritten, a node hidden) shows in the next copy's box.
TEST_F(ModelTest, ACopysBoxIsItsSourcesTreeAsItStands) {
    Model source("source");
    source.InitEmpty();
    auto node = std::make_unique<ModelNode>("part", &source);
    node->AddMesh(Triangle(1));
    ModelNode* part = node.get();
    Matrix at;
    at.SetTranslation(10, 0, 0);
    part->SetMatrix(at);
    source.GetRoot().AddChild(std::move(node));
    source.GetRoot().AddMesh(Triangle(0));
    const auto copyBox = [&source] {
        Model copy("copy");
        copy.CopyFrom(source);
        const BoundingBox box = copy.GetBounds();
        copy.SetBoundsStale();
        EXPECT_EQ(copy.GetBounds(), box) << "the copy's own walk over its vertices agrees";
        return box;
    };
    EXPECT_EQ(copyBox(), BoundingBox(Vec3(0, 0, 0), Vec3(11, 1, 1)));

    {
        BufferLock lock(part->GetMeshes()[0]->GetVertexBuffer());
        ASSERT_TRUE(lock.IsLocked());
        lock.As<MeshVertex>()[0].y = 5;
    }
    EXPECT_EQ(copyBox(), BoundingBox(Vec3(0, 0, 0), Vec3(11, 5, 1)));
    part->SetFlags(part->GetFlags() & ~ModelNodeFlags::Visible);
    EXPECT_EQ(copyBox(), BoundingBox(Vec3(0, 0, 0), Vec3(1, 0, 1)));
}

TEST_F(ModelTest, SkinnedDrawFollowsTheBones) {
    Model* model = GetModel(FixtureName);
    Mesh* body = model->FindNode("body")->GetMeshes()[0].get();
    RenderContext context = FrontView();
    // In the bind pose the skinned vertices are where the rest copy has them.
    model->FindNode("body")->Draw(context);
    std::vector<MeshVertex> posed = body->GetVertices();
    EXPECT_NEAR(posed[5].y, 20.0f, 1e-4f);
    EXPECT_NEAR(posed[5].z, 30.0f, 1e-4f);

    // Moving the tip bone moves the top row fully, the middle row half way and the bottom not at all.
    Matrix raised;
    raised.SetTranslation(0, 14, 0);
    model->FindNode("bone_tip")->SetMatrix(raised);
    model->FindNode("body")->Draw(context);
    posed = body->GetVertices();
    EXPECT_NEAR(posed[5].y, 24.0f, 1e-4f);
    EXPECT_NEAR(posed[3].y, 12.0f, 1e-4f);
    EXPECT_NEAR(posed[1].y, 0.0f, 1e-4f);
    EXPECT_NEAR(body->GetRestVertices()[5].y, 20.0f, 1e-4f);
}

TEST_F(ModelTest, UnboundBoneIsSkippedAndLoggedOnce) {
    Model model("unbound");
    model.InitEmpty();
    auto node = std::make_unique<ModelNode>("body", &model);
    std::unique_ptr<Mesh> mesh = Triangle(0);
    ASSERT_TRUE(mesh->SetSkin(std::vector<SkinRecord>(3, SkinRecord{0, 0, 0, 1, 0, 0, 0})));
    node->AddMesh(std::move(mesh));
    node->GetBones().push_back({nullptr, "nosuch", Matrix(), 1, -1});
    node->BindBones();
    node->OrderBones();
    ModelNode* held = node.get();
    model.GetRoot().AddChild(std::move(node));
    EXPECT_TRUE(LogHas("Warning: unbound: Unable to bind to bone nosuch"));

    RenderContext context = FrontView();
    held->Draw(context);
    held->Draw(context);
    EXPECT_EQ(device->CallsStartingWith("DrawIndexed").size(), 2u);
    std::string log = Log();
    EXPECT_EQ(log.find("draws with 1 unbound bones"), log.rfind("draws with 1 unbound bones"));
    EXPECT_NE(log.find("draws with 1 unbound bones"), std::string::npos);
    EXPECT_EQ(held->GetMeshes()[0]->GetVertices()[2].x, 1.0f);
}

TEST_F(ModelTest, HitTestFindsTheNearestPart) {
    Model* model = GetModel(FixtureName);
    // Straight down on the slab beside the pool.
    MeshRayQuery slab(Vec3(12, 100, 12), Vec3(12, -100, 12), RayQueryFlags::Objects);
    model->HitTest(slab, false);
    ASSERT_TRUE(slab.HasHit());
    EXPECT_EQ(slab.hitNode, model->FindNode("base"));
    EXPECT_NEAR(slab.hitPoint.y, 4.0f, 1e-4f);
    EXPECT_NEAR(slab.hitNormal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(slab.bestDistance, 96.0f, 1e-3f);

    // The pool lies above the slab; once its owner marks it as water, rays pass through it unless they ask
    // for water, and then its kind is the hit's sub-index.
    MeshRayQuery pool(Vec3(1, 100, 1), Vec3(1, -100, 1), RayQueryFlags::Objects);
    model->HitTest(pool, false);
    EXPECT_EQ(pool.hitNode, model->FindNode("pool"));
    EXPECT_NEAR(pool.hitPoint.y, 5.0f, 1e-4f);
    model->FindNode("pool")->GetMeshes()[0]->material.kind = MaterialKind::Water;
    MeshRayQuery dry(Vec3(1, 100, 1), Vec3(1, -100, 1), RayQueryFlags::Objects);
    model->HitTest(dry, false);
    EXPECT_EQ(dry.hitNode, model->FindNode("base"));
    MeshRayQuery wet(Vec3(1, 100, 1), Vec3(1, -100, 1), RayQueryFlags::Objects | RayQueryFlags::Water);
    model->HitTest(wet, false);
    EXPECT_EQ(wet.hitNode, model->FindNode("pool"));
    EXPECT_EQ(wet.subIndex, 1);
    model->FindNode("pool")->GetMeshes()[0]->material.kind = MaterialKind::Ordinary;

    // From the side the slab's face at x = 20 is hit, facing +x; the hidden effect node is never hit.
    MeshRayQuery side(Vec3(100, 2, 0), Vec3(-100, 2, 0), RayQueryFlags::Objects);
    model->HitTest(side, false);
    ASSERT_TRUE(side.HasHit());
    EXPECT_NEAR(side.hitPoint.x, 20.0f, 1e-4f);
    EXPECT_NEAR(side.hitNormal.x, 1.0f, 1e-4f);
    MeshRayQuery spray(Vec3(10, 5, -50), Vec3(10, 5, 50), RayQueryFlags::Objects);
    model->HitTest(spray, false);
    EXPECT_FALSE(spray.HasHit());

    // A node matrix that flattens its meshes, as a damaged file may hold, makes them unpickable, no more.
    Matrix flat = Matrix::Scaling(1, 0, 1);
    model->FindNode("base")->SetMatrix(flat);
    MeshRayQuery flattened(Vec3(12, 100, 12), Vec3(12, -100, 12), RayQueryFlags::Objects);
    model->HitTest(flattened, false);
    EXPECT_FALSE(flattened.HasHit());
}

TEST_F(ModelTest, ScreenRectangleFramesAndPicks) {
    const TopDownProjection view;
    Model* model = GetModel(FixtureName);
    Rect rect;
    ASSERT_TRUE(model->GetScreenRect(&rect));
    // The slab spans -20 to 20 on both ground axes; the skinned strip reaches z = 30. Hidden nodes add nothing.
    // Right and bottom lie one past the last pixel.
    EXPECT_EQ(rect, (Rect{-20, -20, 21, 31}));

    // The selection frame goes on the far-to-near list and outlines the rectangle's sides on the screen.
    RenderContext context = FrontView();
    model->Submit(context, 0xFFFFFFFF);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 1u);
    context.FlushTransparent();
    EXPECT_EQ(device->lineLists.size(), 1u);

    // Picked by its rectangle, a selection ray hits the plane through the centre of the bounds.
    MeshRayQuery query(Vec3(0, 100, 0), Vec3(0, -100, 0), RayQueryFlags::Objects, RayCaller::Selection);
    model->HitTest(query, true);
    ASSERT_TRUE(query.HasHit());
    EXPECT_EQ(query.hitNode, nullptr);
    EXPECT_NEAR(query.hitPoint.y, model->GetBounds().GetCenter().y, 1e-4f);
    EXPECT_EQ(query.hitNormal, Vec3(0, 1, 0));
    MeshRayQuery outside(Vec3(300, 100, 0), Vec3(300, -100, 0), RayQueryFlags::Objects, RayCaller::Selection);
    model->HitTest(outside, true);
    EXPECT_FALSE(outside.HasHit());
}

// A model drawn a few pixels across (a lamp seen over the whole lot) is picked by the selection tools
// anywhere within a rectangle of the smallest pick size round it, not only on its triangles; other rays
// still meet its triangles alone.
TEST_F(ModelTest, ASmallModelIsPickedRoundWhatIsDrawn) {
    const TopDownProjection view;
    Model* model = GetModel(FixtureName);
    // The slab shrunk to two pixels across.
    model->GetRoot().SetMatrix(Matrix::Scaling(0.05f, 0.05f, 0.05f));
    const struct {
        float x;
        int32_t caller;
        bool hit;
    } cases[] = {
        {0.0f, RayCaller::Selection, true},  {3.0f, RayCaller::Selection, true}, {-3.0f, RayCaller::Selection, true},
        {6.0f, RayCaller::Selection, false}, {0.0f, RayCaller::View, true},      {3.0f, RayCaller::View, false},
    };
    for (const auto& c : cases) {
        MeshRayQuery query(Vec3(c.x, 100, 0), Vec3(c.x, -100, 0), RayQueryFlags::Objects, c.caller);
        model->HitTest(query, false);
        EXPECT_EQ(c.hit, query.HasHit()) << c.x << " caller " << c.caller;
    }
    model->GetRoot().SetMatrix(Matrix());
}

} // namespace
