// The tree designer: growing a tree from its parameters (repeatable draws, counts, the edge cases of the
// generator, where leaves sit), the bounds a document's values are held to, the shared models left as
// they were, and the object: regrowing once per update, standing on the terrain, saving, keys and rows.
#include "PlacedFixture.h"

#include "core/Persist.h"
#include "core/Prompter.h"
#include "core/ResourceLibrary.h"
#include "document/SceneQueries.h"
#include "geometry/MeshHelpers.h"
#include "geometry/PointList.h"
#include "geometry/Random.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/ModelLibrary.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

using placed::PlacedTest;

namespace {

// A node of a model being written: its name, matrix and one mesh of the given arrays.
struct ShapeSpec {
    std::string name;
    std::vector<MeshVertex> vertices;
    // Indices are 16-bit, so one shape can address at most 65536 vertices. The largest shape built
    // here, a card of 149 quads, has 300.
    std::vector<uint16_t> indices;
    // Set on the node by WriteShapes and not applied to the vertices, which stay in the shape's
    // own coordinates.
    Matrix local;
};

// The normal defaults to straight up, so the corners of a Marker carry (0, 1, 0) whatever way the
// triangle faces. A marker's direction is therefore held in its winding alone.
MeshVertex Vertex(const Vec3& p, const Vec3& n = Vec3(0, 1, 0), float u = 0, float v = 0) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// A small triangle around the centre whose first (and only) triangle faces along the normal.
ShapeSpec Marker(const std::string& name, const Vec3& centre, Vec3 normal) {
    // The parameter is a copy, so the caller may pass a normal of any length but zero; everything
    // below relies on it being a unit vector.
    normal.Normalize();
    // The cross product with an axis nearly parallel to the normal would be close to zero and
    // could not be normalised, so a steep normal is crossed with X instead of Y. The (0.3, 1, 0.5)
    // of BranchWithMarkers has y = 1 / 1.158 = 0.86 once normalised and still takes Y; a normal of
    // (0, 1, 0) takes X.
    Vec3 side = std::fabs(normal.y) < 0.9f ? normal.Cross(Vec3(0, 1, 0)) : normal.Cross(Vec3(1, 0, 0));
    side.Normalize();
    const Vec3 other = normal.Cross(side);
    // The offsets along `side` add up to 0.5 - 0.25 - 0.25 = 0 and those along `other` cancel, so
    // the mean is already the centre apart from rounding, which the shift below takes out.
    Vec3 a = centre + side * 0.5f;
    Vec3 b = centre - side * 0.25f + other * 0.4f;
    Vec3 c = centre - side * 0.25f - other * 0.4f;
    // Which order of corners faces along the normal depends on the winding rule of TriangleNormal,
    // so the result is measured and two corners are exchanged if it points the other way.
    if (TriangleNormal(a, b, c).Dot(normal) < 0.0f) {
        std::swap(b, c);
    }
    // Move the corners so that their mean is the centre exactly.
    const Vec3 shift = centre - (a + b + c) * (1.0f / 3.0f);
    return {name, {Vertex(a + shift), Vertex(b + shift), Vertex(c + shift)}, {0, 1, 2}, Matrix()};
}

// A box's faces as arrays.
ShapeSpec BoxShape(const std::string& name, const BoundingBox& box, const Matrix& local = Matrix()) {
    MeshBuilder builder(WeldMode::Plain);
    builder.AddBox(box, Matrix::Identity(), 0.1f, true, true);
    // The local matrix goes to the node and is not baked into the box. A test can thus tell a
    // generator that reads the shape through its node's matrix from one that ignores it.
    return {name, builder.GetVertices(), builder.GetIndices(), local};
}

// A flat card along +X from the origin, `pieces` quads long, so that it has 2 x (pieces + 1) vertices.
ShapeSpec Card(const std::string& name, float length, int32_t pieces) {
    // `pieces` must be at least 1, because x is divided by it. U counts the quads along the card
    // and V runs from 0 at z = -2 to 1 at z = 2.
    ShapeSpec card{name, {}, {}, Matrix()};
    for (int32_t i = 0; i <= pieces; ++i) {
        const float x = length * float(i) / float(pieces);
        card.vertices.push_back(Vertex(Vec3(x, 0, -2), Vec3(0, 1, 0), float(i), 0));
        card.vertices.push_back(Vertex(Vec3(x, 0, 2), Vec3(0, 1, 0), float(i), 1));
        if (i > 0) {
            // The first vertex of the previous pair. For i = 1 it is 0, which gives the triangles
            // 0, 1, 2 and 2, 1, 3; neighbouring quads share the pair of vertices between them.
            const auto a = uint16_t(2 * i - 2);
            card.indices.insert(card.indices.end(), {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 2),
                                                     uint16_t(a + 1), uint16_t(a + 3)});
        }
    }
    return card;
}

// Markers spread along a branch of the given length lying on +X, facing up and out.
std::vector<ShapeSpec> BranchWithMarkers(int32_t g, float length, int32_t markers, const Matrix& local = Matrix()) {
    // The branch node comes first, followed by its markers named "branch<g>_attach<v>". Only the
    // branch node receives `local`; the markers keep the default matrix.
    std::vector<ShapeSpec> nodes;
    nodes.push_back(BoxShape("branch" + std::to_string(g), BoundingBox(Vec3(0, -1, -1), Vec3(length, 1, 1)), local));
    for (int32_t v = 0; v < markers; ++v) {
        // Markers run from 40% of the length to its end: six of them on a branch of 40 sit at x =
        // 16, 20.8, 25.6, 30.4, 35.2 and 40. The max() keeps a single marker from dividing by zero
        // and leaves it at 40%.
        const float x = length * (0.4f + 0.6f * float(v) / float(std::max(1, markers - 1)));
        // The z part of the normal alternates between -0.5 and 0.5, so successive markers lean to
        // opposite sides of the branch.
        nodes.push_back(Marker("branch" + std::to_string(g) + "_attach" + std::to_string(v), Vec3(x, 1.2f, 0),
                               Vec3(0.3f, 1.0f, float(v % 2) - 0.5f)));
    }
    return nodes;
}

// The comparison is bit for bit, without a tolerance: even 0.0 and -0.0 count as different. That
// suits trees that must be repeated exactly. Empty arrays are settled before memcmp, since their
// data() may be null.
bool SameVertices(const std::vector<MeshVertex>& a, const std::vector<MeshVertex>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshVertex)) == 0);
}

// Every mesh of the model with its node's name, depth first.
struct MeshRecord {
    std::string node;
    // Borrowed from the node, which owns the mesh. Growing the tree again replaces its meshes, so
    // a record must not be read after that.
    const Mesh* mesh;
};

// A node's own meshes come before those of its children, and children keep their order. Two trees
// of the same structure therefore give lists that can be compared entry by entry.
void CollectMeshes(const ModelNode& node, std::vector<MeshRecord>& out) {
    for (const auto& mesh : node.GetMeshes()) {
        out.push_back({node.GetName(), mesh.get()});
    }
    for (const auto& child : node.GetChildren()) {
        CollectMeshes(*child, out);
    }
}

std::vector<MeshRecord> MeshesOf(Model* model) {
    std::vector<MeshRecord> out;
    CollectMeshes(model->GetRoot(), out);
    return out;
}

// Looks at direct children only and returns the first of that name, or null. Callers walk down one
// level at a time, as in "Root" and then "Trunk".
const ModelNode* Child(const ModelNode& node, const std::string& name) {
    for (const auto& child : node.GetChildren()) {
        if (child->GetName() == name) {
            return child.get();
        }
    }
    return nullptr;
}

// The "Foliage" node that holds the branches.
const ModelNode& BranchesOf(TreeEditor& tree) {
    const ModelNode* root = Child(tree.GetModel()->GetRoot(), "Root");
    const ModelNode* branches = root != nullptr ? Child(*root, "Foliage") : nullptr;
    EXPECT_NE(branches, nullptr);
    // The function returns a reference, so a missing node needs something that outlives the call.
    // The failure is already recorded by then, and the test goes on with a node that has no
    // children.
    static const ModelNode s_none("", nullptr);
    return branches != nullptr ? *branches : s_none;
}

const Mesh& TrunkOf(TreeEditor& tree) {
    const ModelNode* root = Child(tree.GetModel()->GetRoot(), "Root");
    const ModelNode* trunk = root != nullptr ? Child(*root, "Trunk") : nullptr;
    static const Mesh s_none;
    if (trunk == nullptr || trunk->GetMeshes().empty()) {
        // ADD_FAILURE is used because googletest's fatal assertions return without a value and so
        // cannot stand in a function that returns a mesh. The caller receives the empty static
        // mesh and continues.
        ADD_FAILURE() << "no trunk";
        return s_none;
    }
    return *trunk->GetMeshes().front();
}

// Answers each question with Ok at once, so a test does not wait for a user, and keeps the text so
// that a test can check what was reported or that nothing was.
class RecordingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        texts.push_back(text);
        return PromptResult::Ok;
    }
    std::vector<std::string> texts;
};

class TreeEditorTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        // The default models of the designer, made here so that a new designer grows branches and leaves.
        std::vector<ShapeSpec> branches;
        // Three branch shapes of length 40, 50 and 60 with six markers each, written as 3 x (1 +
        // 6) = 21 nodes of one model. The six markers are the upper limit of leaves per branch
        // that the edge cases below count on.
        for (int32_t g = 0; g < 3; ++g) {
            for (ShapeSpec& node : BranchWithMarkers(g, 40.0f + 10.0f * float(g), 6)) {
                branches.push_back(std::move(node));
            }
        }
        WriteShapes("tree/branch/maple_branch.qvm", branches);
        // Two leaf shapes with 6 and 8 vertices. Cases that count leaf pieces bring a model with a
        // single card, because a vertex total over mixed shapes would not give the number of
        // pieces.
        WriteShapes("tree/foliage/maple_foliage.qvm", {Card("foliage0", 24, 2), Card("foliage1", 30, 3)});
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        // The prompter is a member of this fixture, so the application must let go of its pointer
        // before the fixture is destroyed.
        App::Get().SetPrompter(nullptr);
        PlacedTest::TearDown();
    }

    // Writes a model of the nodes below the data folder and returns its data path.
    std::string WriteShapes(const std::string& relative, const std::vector<ShapeSpec>& nodes) {
        // The same relative name is used in two forms: with backslashes under "data\" as the path
        // a design stores, and with forward slashes under dataFolder as the place on disk.
        // "tree/branch/one.qvm" is returned as "data\tree\branch\one.qvm".
        std::string dataPath = "data\\" + relative;
        std::replace(dataPath.begin(), dataPath.end(), '/', '\\');
        const std::string hostPath = dataFolder + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
        Model written(dataPath);
        written.InitEmpty();
        for (const ShapeSpec& part : nodes) {
            // Each shape becomes a node directly below the root, with exactly one mesh. The node
            // is created with its owning model and then moved into it.
            auto node = std::make_unique<ModelNode>(part.name, &written);
            node->SetMatrix(part.local);
            node->AddMesh(std::make_unique<Mesh>(part.vertices.data(), part.indices.data(), 0,
                                                 int32_t(part.vertices.size()), int32_t(part.indices.size()),
                                                 Material(Color(0.4f, 0.3f, 0.2f, 1), nullptr, 0, true), false));
            written.GetRoot().AddChild(std::move(node));
        }
        // A failed save is recorded without stopping, since the function has to return a path.
        EXPECT_TRUE(written.Save(hostPath));
        return dataPath;
    }

    // Makes a designer, lets the caller change the design, and grows it by calling Build directly,
    // so no Frame is needed. The change is written straight into the design and not through
    // SetProp; values out of range are therefore held only when Build runs. An empty function
    // leaves the defaults.
    TreeEditor* Grow(const std::function<void(TreeDesign&)>& change = {}) {
        auto* tree = Make<TreeEditor>();
        if (change) {
            change(tree->GetDesign());
        }
        tree->Build();
        return tree;
    }

    RecordingPrompter prompter;
};

} // namespace

// ---- Growing ----

TEST_F(TreeEditorTest, TheSameDesignGrowsTheSameTreeWhateverTheGeneratorHeld) {
    // The global seed is given a different value before each growth and must be found unchanged
    // after it. Growing thus neither takes its draws from what the generator held nor disturbs the
    // draws of other code.
    RandomSeed = 12345;
    TreeEditor* first = Grow();
    EXPECT_EQ(RandomSeed, 12345u);
    RandomSeed = 777;
    TreeEditor* second = Grow();
    EXPECT_EQ(RandomSeed, 777u);

    const auto a = MeshesOf(first->GetModel());
    const auto b = MeshesOf(second->GetModel());
    ASSERT_EQ(a.size(), b.size());
    // The trunk and 13 branches make 14 meshes, so a count above 14 proves that at least one leaf
    // mesh was compared as well.
    ASSERT_GT(a.size(), 14u); // the trunk, 13 branches and their leaves
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].node, b[i].node);
        EXPECT_TRUE(SameVertices(a[i].mesh->GetVertices(), b[i].mesh->GetVertices())) << a[i].node;
        EXPECT_EQ(a[i].mesh->GetIndices(), b[i].mesh->GetIndices()) << a[i].node;
    }

    // Another leaf seed moves leaves only: the trunk and every branch's own mesh stay as they were.
    TreeEditor* third = Grow([](TreeDesign& d) { d.foliageSeed = 99; });
    const ModelNode& before = BranchesOf(*first);
    const ModelNode& after = BranchesOf(*third);
    EXPECT_TRUE(SameVertices(TrunkOf(*first).GetVertices(), TrunkOf(*third).GetVertices()));
    ASSERT_EQ(before.GetChildren().size(), after.GetChildren().size());
    // One branch with different leaves is enough. A single branch might by chance look alike under
    // both seeds, so no particular one is required to differ.
    bool leavesMoved = false;
    for (size_t i = 0; i < before.GetChildren().size(); ++i) {
        const ModelNode& x = *before.GetChildren()[i];
        const ModelNode& y = *after.GetChildren()[i];
        // The first mesh of a branch node is the branch itself and the leaf meshes follow from
        // index 1. The test depends on this order here and when it looks for moved leaves.
        EXPECT_TRUE(SameVertices(x.GetMeshes().front()->GetVertices(), y.GetMeshes().front()->GetVertices()));
        EXPECT_TRUE(x.GetMatrix().NearlyEqual(y.GetMatrix(), 1e-6f));
        EXPECT_EQ(x.GetSway(), y.GetSway());
        if (x.GetMeshes().size() > 1 && y.GetMeshes().size() > 1 &&
            !SameVertices(x.GetMeshes()[1]->GetVertices(), y.GetMeshes()[1]->GetVertices())) {
            leavesMoved = true;
        }
    }
    EXPECT_TRUE(leavesMoved);
}

// The first tree is the smallest trunk allowed, where the counts are easy to follow; the second is
// the default design, checked from the trunk down to each branch.
TEST_F(TreeEditorTest, TheTreeHasItsNodesFlagsAndCounts) {
    TreeEditor* thin = Grow([](TreeDesign& d) {
        d.trunkNumSides = 3;
        d.trunkNumSegs = 1;
    });
    // Each ring has one vertex more than it has sides, because the seam is stored twice with
    // different U. With 3 sides and 1 segment that is 2 rings x 4 = 8 vertices and 3 x 1 x 2 = 6
    // triangles, so the ends are left open.
    EXPECT_EQ(TrunkOf(*thin).GetVertexCount(), 8);
    EXPECT_EQ(TrunkOf(*thin).GetTriangleCount(), 6);

    TreeEditor* tree = Grow();
    const Mesh& trunk = TrunkOf(*tree);
    // The default has 16 segments and 6 sides: 17 rings x 7 vertices = 119, and 16 x 6 x 2 = 192
    // triangles.
    EXPECT_EQ(trunk.GetVertexCount(), 119);
    EXPECT_EQ(trunk.GetTriangleCount(), 192);
    EXPECT_EQ(tree->GetRingCentres().size(), 17u);
    EXPECT_FLOAT_EQ(tree->GetRingRadii().front(), 3.0f);
    EXPECT_FLOAT_EQ(tree->GetRingRadii().back(), 1.0f);
    // The trunk is one lightmap chart that wraps in V; it is drawn at once.
    ASSERT_NE(trunk.GetCharts(), nullptr);
    ASSERT_EQ(trunk.GetCharts()->size(), 1u);
    EXPECT_EQ(trunk.GetCharts()->front().wrapU, 0);
    EXPECT_EQ(trunk.GetCharts()->front().wrapV, 1);
    // Trunk and branches are lit in opposite ways: the trunk has a lightmap chart and no colour
    // buffer, while the meshes checked in the loop below have a colour buffer and no charts.
    EXPECT_EQ(trunk.GetColorBuffer(), nullptr);
    EXPECT_EQ(trunk.sortMode, MeshSortMode::Never);
    // The bark wraps twice around and runs up the trunk once every 12 inches.
    const auto vertices = trunk.GetVertices();
    // Vertex 6 is the seam copy of vertex 0 in the bottom ring: the same place with U = 2 instead
    // of 0. Without the copy the last side would have to run the texture backwards.
    EXPECT_FLOAT_EQ(vertices[6].u, 2.0f);
    EXPECT_FLOAT_EQ(vertices[0].x, vertices[6].x);
    // V follows the length of the curved line through the ring centres rather than the height, so
    // a bent trunk does not stretch its bark. The last vertex belongs to the top ring and carries
    // the full length.
    EXPECT_NEAR(vertices.back().v, PathLength(tree->GetRingCentres(), false) / 12.0f, 1e-4f);

    const ModelNode& root = tree->GetModel()->GetRoot();
    EXPECT_EQ(root.GetName(), "");
    ASSERT_EQ(root.GetChildren().size(), 1u);
    const ModelNode& named = *root.GetChildren().front();
    EXPECT_EQ(named.GetName(), "Root");
    ASSERT_EQ(named.GetChildren().size(), 2u);
    EXPECT_EQ(named.GetChildren()[0]->GetName(), "Trunk");
    // The trunk must not be marked Dynamic, whereas the node holding the branches and every branch
    // below it must be.
    EXPECT_EQ(named.GetChildren()[0]->GetFlags() & ModelNodeFlags::Dynamic, 0u);
    const ModelNode& branches = BranchesOf(*tree);
    EXPECT_NE(branches.GetFlags() & ModelNodeFlags::Dynamic, 0u);
    EXPECT_NE(branches.GetFlags() & ModelNodeFlags::NotCoronaPickable, 0u);
    ASSERT_EQ(branches.GetChildren().size(), 13u);
    for (size_t b = 0; b < branches.GetChildren().size(); ++b) {
        const ModelNode& branch = *branches.GetChildren()[b];
        EXPECT_EQ(branch.GetName(), "Branch" + std::to_string(b) + "_Wind1");
        EXPECT_NE(branch.GetFlags() & ModelNodeFlags::Dynamic, 0u);
        // Only the low 16 bits are compared. The high bits are masked off because they may hold
        // another value, which this test leaves open.
        EXPECT_EQ(branch.GetSway() & 0xFFFF, 500u);
        ASSERT_GE(branch.GetMeshes().size(), 2u); // the branch and its leaves
        for (const auto& mesh : branch.GetMeshes()) {
            EXPECT_NE(mesh->GetColorBuffer(), nullptr);
            EXPECT_EQ(mesh->GetCharts(), nullptr);
            EXPECT_EQ(mesh->sortMode, MeshSortMode::Never);
        }
    }
    EXPECT_EQ(tree->GetTriangleCount(), tree->GetModel()->GetTriangleCount());
}

namespace {

// The pointers are borrowed from the tree's model and hold until it is grown again.
std::vector<const ModelNode*> BranchNodes(TreeEditor& tree) {
    std::vector<const ModelNode*> out;
    for (const auto& child : BranchesOf(tree).GetChildren()) {
        out.push_back(child.get());
    }
    return out;
}

// Leaf pieces of a branch made of cards of `perPiece` vertices that never weld with each other.
int32_t LeafPieces(const ModelNode& branch, int32_t perPiece) {
    // Counting starts at mesh 1, since mesh 0 is the branch itself. With cards of 4 vertices, a
    // total of 24 means 6 pieces; `perPiece` must match the card in use or the division gives a
    // wrong count.
    int32_t vertices = 0;
    for (size_t m = 1; m < branch.GetMeshes().size(); ++m) {
        vertices += branch.GetMeshes()[m]->GetVertexCount();
    }
    return vertices / perPiece;
}

} // namespace

// One table drives all the cases. `change` runs on a new designer before its first Build and
// `check` after it, so a case may set the design directly, set a model through SetProp, or do
// both.
TEST_F(TreeEditorTest, TheGeneratorsEdgeCases) {
    // Each case changes the design or gives the tree models of its own, then checks the grown tree.
    struct EdgeCase {
        const char* name;
        std::function<void(TreeEditor&, TreeDesign&)> change;
        std::function<void(TreeEditor&)> check;
    };
    // Each call writes a file with a number of its own, so a case does not overwrite the model
    // that an earlier tree was grown from.
    const auto useBranches = [this](TreeEditor& tree, const std::vector<ShapeSpec>& nodes) {
        const std::string path =
            WriteShapes("tree/branch/case" + std::to_string(App::Get().NextNameNumber()) + ".qvm", nodes);
        tree.SetProp(TreeEditor::PropBranchModel, path.c_str(), nullptr);
    };
    const auto useFoliage = [this](TreeEditor& tree, const std::vector<ShapeSpec>& nodes) {
        const std::string path =
            WriteShapes("tree/foliage/case" + std::to_string(App::Get().NextNameNumber()) + ".qvm", nodes);
        tree.SetProp(TreeEditor::PropFoliageModel, path.c_str(), nullptr);
    };
    const std::vector<EdgeCase> cases = {
        {"no curve grows a straight trunk", [](TreeEditor&, TreeDesign& d) { d.trunkCurveFactor = 0; },
         [](TreeEditor& tree) {
             // The comparison is exact: without curve no offset may be added at all, not even a
             // very small one.
             for (const Vec3& c : tree.GetRingCentres()) {
                 EXPECT_EQ(c.x, 0.0f);
                 EXPECT_EQ(c.z, 0.0f);
             }
         }},
        {"a start above the trunk puts every branch at its top",
         [](TreeEditor&, TreeDesign& d) { d.branchStartHeight = 150; },
         [](TreeEditor& tree) {
             // The trunk is 140 high by default, so a start at 150 lies beyond its end. All 13
             // branches are still grown, and they gather at the last ring centre instead of
             // floating above it.
             const Vec3 top = tree.GetRingCentres().back();
             ASSERT_EQ(BranchNodes(tree).size(), 13u);
             for (const ModelNode* branch : BranchNodes(tree)) {
                 EXPECT_LT(branch->GetMatrix().GetTranslation().Distance(top), 1e-3f);
             }
         }},
        {"no spacing keeps every branch at the start while the yaw advances",
         [](TreeEditor&, TreeDesign& d) {
             // With the curve, roll and tilt all zero, a branch's matrix is reduced to its yaw and
             // height, which the check can then work out by itself. Both the top and the bottom
             // ranges are cleared because a branch's values depend on how high it sits.
             d.branchSpacingDist = 0;
             d.trunkCurveFactor = 0;
             d.branchMinRollTop = d.branchMaxRollTop = d.branchMinRollBottom = d.branchMaxRollBottom = 0;
             d.branchMinTiltTop = d.branchMaxTiltTop = d.branchMinTiltBottom = d.branchMaxTiltBottom = 0;
         },
         [](TreeEditor& tree) {
             const auto branches = BranchNodes(tree);
             ASSERT_EQ(branches.size(), 13u);
             for (size_t b = 0; b < branches.size(); ++b) {
                 // The yaw advances before a branch is placed: branch 0 stands at 20 degrees and
                 // branch 12 at 13 x 20 = 260. The factor turns degrees into radians, and 80 is
                 // the default start height, which no spacing leaves unchanged. RotateY has to
                 // come before Translate, or the offset would be turned too.
                 Matrix expected;
                 expected.RotateY(float(b + 1) * 20.0f * 0.017453292f);
                 expected.Translate(0, 80, 0);
                 EXPECT_TRUE(branches[b]->GetMatrix().NearlyEqual(expected, 1e-4f)) << b;
             }
         }},
        {"a branch model without branch0 grows a trunk only",
         [&](TreeEditor& tree, TreeDesign&) {
             useBranches(tree, {BoxShape("twig0", BoundingBox(Vec3(), Vec3(9, 1, 1)))});
         },
         [](TreeEditor& tree) {
             // BranchesOf also records a failure if the "Foliage" node is absent, so this expects
             // the node to be there and to be empty.
             EXPECT_TRUE(BranchesOf(tree).GetChildren().empty());
             EXPECT_EQ(tree.GetTriangleCount(), TrunkOf(tree).GetTriangleCount());
         }},
        {"a foliage model without foliage0 grows bare branches",
         [&](TreeEditor& tree, TreeDesign&) { useFoliage(tree, {Card("leaf0", 20, 1)}); },
         [](TreeEditor& tree) {
             ASSERT_EQ(BranchNodes(tree).size(), 13u);
             for (const ModelNode* branch : BranchNodes(tree)) {
                 EXPECT_EQ(branch->GetMeshes().size(), 1u);
             }
         }},
        {"counts of 10 and 2 are swapped and held to the markers",
         [&](TreeEditor& tree, TreeDesign& d) {
             // A card of one quad has 4 vertices, the number LeafPieces is given in the check.
             useFoliage(tree, {Card("foliage0", 20, 1)});
             // The minimum of 10 and maximum of 2 are read as the range 2 to 10. The default
             // branches have 6 markers, so any draw from 6 to 10 ends as 6 leaves.
             d.foliageMinTop = d.foliageMinBottom = 10;
             d.foliageMaxTop = d.foliageMaxBottom = 2;
         },
         [](TreeEditor& tree) {
             int32_t most = 0;
             for (const ModelNode* branch : BranchNodes(tree)) {
                 const int32_t pieces = LeafPieces(*branch, 4);
                 EXPECT_GE(pieces, 2);
                 EXPECT_LE(pieces, 6);
                 most = std::max(most, pieces);
             }
             // At least one branch must reach 6. Without this, counts that stayed near the lower
             // end would pass the two bounds above and the limit by markers would go untested.
             EXPECT_EQ(most, 6);
         }},
        {"leaves split into meshes of a little over 1024 vertices",
         [&](TreeEditor& tree, TreeDesign& d) {
             useFoliage(tree, {Card("foliage0", 30, 149)}); // 300 vertices a piece
             // Minimum and maximum are equal at both ends, so every branch carries exactly 6
             // pieces and the split can be predicted.
             d.foliageMinTop = d.foliageMinBottom = d.foliageMaxTop = d.foliageMaxBottom = 6;
         },
         [](TreeEditor& tree) {
             for (const ModelNode* branch : BranchNodes(tree)) {
                 // A mesh is closed once it has gone past 1024 vertices, not before: after three
                 // pieces it holds 900 and takes a fourth, reaching 1200. The remaining two pieces
                 // make a second leaf mesh of 600.
                 ASSERT_EQ(branch->GetMeshes().size(), 3u); // the branch, 4 pieces, then 2
                 EXPECT_EQ(branch->GetMeshes()[1]->GetVertexCount(), 1200);
                 EXPECT_EQ(branch->GetMeshes()[2]->GetVertexCount(), 600);
             }
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tree = Make<TreeEditor>();
        // The design is passed by reference, so what a case writes into it is what Build reads.
        c.change(*tree, tree->GetDesign());
        tree->Build();
        c.check(*tree);
    }
}

TEST_F(TreeEditorTest, ALeafWithoutTiltLiesAlongItsMarkersNormal) {
    // A slanted normal with three different parts, so that a leaf aligned to an axis, or with two
    // axes exchanged, would not pass.
    Vec3 normal(0.3f, 0.8f, -0.52f);
    normal.Normalize();
    const std::string branch =
        WriteShapes("tree/branch/one.qvm", {BoxShape("branch0", BoundingBox(Vec3(0, -1, -1), Vec3(40, 1, 1))),
                                            Marker("branch0_attach0", Vec3(30, 1.5f, 0), normal)});
    // A needle along +X: a thin triangle from the origin to x = 10.
    const std::string needle = WriteShapes("tree/foliage/needle.qvm",
                                           {{"foliage0",
                                             {Vertex(Vec3(0, 0, 0)), Vertex(Vec3(10, 0, 0)), Vertex(Vec3(10, 0, 0.1f))},
                                             {0, 1, 2},
                                             Matrix()}});
    auto* tree = Make<TreeEditor>();
    tree->SetProp(TreeEditor::PropBranchModel, branch.c_str(), nullptr);
    tree->SetProp(TreeEditor::PropFoliageModel, needle.c_str(), nullptr);
    for (int32_t id = 19; id <= 22; ++id) {
        tree->SetProp(id, "100", nullptr); // the branch keeps its size
    }
    // One branch with one marker gives a single leaf, since leaves are held to the number of
    // markers. The foliage tilt is not set here, so the test rests on the defaults leaving the
    // leaf untilted.
    tree->SetProp(TreeEditor::PropNumBranches, "1", nullptr);
    tree->Build();

    const auto branches = BranchNodes(*tree);
    ASSERT_EQ(branches.size(), 1u);
    ASSERT_EQ(branches[0]->GetMeshes().size(), 2u);
    const auto leaf = branches[0]->GetMeshes()[1]->GetVertices();
    ASSERT_EQ(leaf.size(), 3u);
    // The leaf mesh keeps the corner order of the needle, so vertex 0 is its foot and vertex 1 its
    // tip. Both are in the branch's own space, which is why the foot can be compared with the
    // marker's centre directly.
    const Vec3 base(leaf[0].x, leaf[0].y, leaf[0].z);
    const Vec3 tip(leaf[1].x, leaf[1].y, leaf[1].z);
    EXPECT_LT(base.Distance(Vec3(30, 1.5f, 0)), 1e-4f);
    // The needle is 10 long, so a tenth of it is a unit vector if the leaf was not scaled. The
    // distance to the normal checks direction and length together.
    const Vec3 along = (tip - base) * 0.1f;
    EXPECT_LT(along.Distance(normal), 1e-4f) << along.x << " " << along.y << " " << along.z;
}

// ---- Bounds and shared models ----

TEST_F(TreeEditorTest, ADocumentsValuesAreHeldToWhatATreeCanGrowFrom) {
    std::string block = SaveBlock(*Grow());
    // Searching for the line break before the key keeps a key from matching inside a longer one,
    // and it means the first line of the block cannot be replaced. `at` is the line break itself:
    // the replaced text starts at at + 1 and stops before the next break, so the line structure
    // stays as it was.
    const auto replace = [&block](const std::string& key, const std::string& value) {
        const size_t at = block.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = block.find('\n', at + 1);
        block.replace(at + 1, end - at - 1, key + "=" + value);
    };
    replace("TrunkNumSegs", "0");
    replace("TrunkHeight", "0");
    replace("TrunkNumSides", "-5");
    replace("NumBranches", "1000000000");
    replace("TrunkCurveFactor", "nan");
    replace("BranchSpacingDist", "inf");
    replace("BranchMinScaleTop", "-inf");
    auto* tree = LoadBlock<TreeEditor>(block);
    // A reference to the live design, so the same name shows the values again after the SetProp
    // calls further down.
    const TreeDesign& d = tree->GetDesign();
    // Finite values go to the nearest bound: 0 segments become 1, height 0 becomes 1, -5 sides
    // become 3 and a billion branches become 60.
    EXPECT_EQ(d.trunkNumSegs, 1);
    EXPECT_EQ(d.trunkHeight, 1.0f);
    EXPECT_EQ(d.trunkNumSides, 3);
    EXPECT_EQ(d.numBranches, 60);
    // Values that are not finite have no nearest bound to be held to, and nan fails every
    // comparison. They end as ordinary values, 13, 4 and 60, and -inf does not become a minimum.
    EXPECT_EQ(d.trunkCurveFactor, 13.0f);
    EXPECT_EQ(d.branchSpacingDist, 4.0f);
    EXPECT_EQ(d.branchMinScaleTop, 60.0f);
    EXPECT_EQ(TrunkOf(*tree).GetVertexCount(), 8);
    EXPECT_EQ(BranchNodes(*tree).size(), 60u);
    // A single nan or infinity in the design would spread through the matrices into the vertices,
    // so every vertex of every mesh is looked at, not just the design's fields.
    for (const auto& record : MeshesOf(tree->GetModel())) {
        for (const MeshVertex& v : record.mesh->GetVertices()) {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << record.node;
        }
    }

    // The panel's values are held the same way; the heights keep their defaults above the rows.
    tree->SetProp(TreeEditor::PropTrunkHeight, "500", nullptr);
    tree->SetProp(TreeEditor::PropBranchEndHeight, "-3", nullptr);
    tree->SetProp(TreeEditor::PropNumBranches, "0", nullptr);
    tree->SetProp(TreeEditor::PropFoliageMinTop, "nan", nullptr);
    // The height is held to 140, the default, although the row's own maximum is 120 (see
    // RowsAndTheAddTable). Holding it to the row's limit would shrink a default tree as soon as
    // its values were checked.
    EXPECT_EQ(d.trunkHeight, 140.0f);
    EXPECT_EQ(d.branchEndHeight, 0.0f);
    // Zero is a valid number of branches, unlike zero segments or sides: it gives a bare trunk.
    EXPECT_EQ(d.numBranches, 0);
    EXPECT_EQ(d.foliageMinTop, 0);
    // SetProp only asks for a new growth; the branches disappear in the next update.
    Frame();
    EXPECT_TRUE(BranchNodes(*tree).empty());

    // And so are values set on the design itself, when the tree grows.
    TreeEditor* direct = Grow([](TreeDesign& design) {
        design.numBranches = 1000;
        design.trunkCurveFactor = std::nanf("");
    });
    // The limits are written back into the design, so what is read or saved afterwards agrees with
    // the tree that was grown.
    EXPECT_EQ(direct->GetDesign().numBranches, 60);
    EXPECT_EQ(direct->GetDesign().trunkCurveFactor, 13.0f);
    EXPECT_EQ(BranchNodes(*direct).size(), 60u);
}

TEST_F(TreeEditorTest, GrowingNeverWritesTheSharedModels) {
    // A branch model whose node is turned, so that baking its matrix into the vertices would show.
    WriteShapes("tree/branch/turned.qvm", BranchWithMarkers(0, 40, 4, Matrix::RotationY(0.5f)));
    Model* shared = GetModel("data\\tree\\branch\\turned.qvm");
    ResourceRef<Model> other = GetModelInstance("data\\tree\\branch\\turned.qvm", "other");
    // Taken by value, so these are copies from before any growth. A reference into the shared mesh
    // would change along with it and the comparisons below could not fail.
    const auto sharedVertices = shared->GetRoot().GetChildren().front()->GetMeshes().front()->GetVertices();
    const Matrix sharedMatrix = shared->GetRoot().GetChildren().front()->GetMatrix();

    auto* tree = Make<TreeEditor>();
    tree->SetProp(TreeEditor::PropBranchModel, "data\\tree\\branch\\turned.qvm", nullptr);
    Frame();
    const std::vector<MeshRecord> grown = MeshesOf(tree->GetModel());
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Model);
    // Counted after the first growth, when the models the tree needs are already loaded. From here
    // on the number of entries must stay the same.
    const size_t entries = library->GetCount();
    // The count alternates between 12 and 13, starting from the default 13, so each SetProp is a
    // real change and each Frame grows a new tree. One library entry left behind per growth would
    // show up as 100 more.
    for (int32_t i = 0; i < 100; ++i) {
        tree->SetProp(TreeEditor::PropNumBranches, i % 2 == 0 ? "12" : "13", nullptr);
        Frame();
    }
    EXPECT_EQ(library->GetCount(), entries);
    EXPECT_TRUE(
        SameVertices(shared->GetRoot().GetChildren().front()->GetMeshes().front()->GetVertices(), sharedVertices));
    EXPECT_TRUE(shared->GetRoot().GetChildren().front()->GetMatrix().NearlyEqual(sharedMatrix, 0.0f + 1e-9f));
    EXPECT_TRUE(other->GetRoot().GetChildren().front()->GetMatrix().NearlyEqual(sharedMatrix, 1e-9f));
    EXPECT_TRUE(
        SameVertices(other->GetRoot().GetChildren().front()->GetMeshes().front()->GetVertices(), sharedVertices));

    // The branch's shape is read through its node's matrix: its far end lies along the turned axis.
    const ModelNode& first = *BranchesOf(*tree).GetChildren().front();
    // Finds the vertex farthest from the branch's origin in the ground plane. Height is left out
    // because only the turn around Y matters.
    float farthest = 0.0f;
    Vec3 tip;
    for (const MeshVertex& v : first.GetMeshes().front()->GetVertices()) {
        const Vec3 p(v.x, 0, v.z);
        if (p.Length() > farthest) {
            farthest = p.Length();
            tip = p;
        }
    }
    tip.Normalize();
    // A turn around Y by a positive angle carries +X towards -Z, hence the minus sign. The
    // farthest vertex is a corner of the box, 1 beside the axis at 40 along it, which is off by
    // about atan(1/40) = 0.025; the tolerance of 0.06 covers that.
    EXPECT_NEAR(std::atan2(-tip.z, tip.x), 0.5f, 0.06f);
    (void)grown;
}

// ---- The object ----

TEST_F(TreeEditorTest, AChangeRegrowsTheTreeOnceInTheNextUpdate) {
    auto* tree = Make<TreeEditor>();
    Frame();
    EXPECT_FALSE(tree->IsRebuildPending());
    EXPECT_EQ(TrunkOf(*tree).GetVertexCount(), 119);
    tree->SetProp(TreeEditor::PropTrunkNumSides, "3", nullptr);
    EXPECT_TRUE(tree->IsRebuildPending());
    // Until the next update the old tree is still shown in full; only the flag tells that it is
    // out of date.
    EXPECT_EQ(TrunkOf(*tree).GetVertexCount(), 119);
    const Mesh* before = &TrunkOf(*tree);
    Frame();
    EXPECT_FALSE(tree->IsRebuildPending());
    // 17 rings of 3 + 1 vertices, 68 in all.
    EXPECT_EQ(TrunkOf(*tree).GetVertexCount(), 17 * 4);
    const Mesh* after = &TrunkOf(*tree);
    EXPECT_NE(before, after);
    Frame();
    EXPECT_EQ(&TrunkOf(*tree), after); // not grown again
    // The same value again changes nothing.
    tree->SetProp(TreeEditor::PropTrunkNumSides, "3", nullptr);
    // Setting the path the design already holds must not mark the tree either, so strings are
    // compared by their text and not by the fact of being set.
    tree->SetProp(TreeEditor::PropBranchModel, TreeEditor::DefaultBranchModel, nullptr);
    EXPECT_FALSE(tree->IsRebuildPending());
}

// The tree is placed at height 0 and takes its height from the ground, in three situations: flat
// ground, ground raised under a standing tree, and a move along a slope.
TEST_F(TreeEditorTest, TheTreeStandsOnTheTerrainAndFollowsIt) {
    auto* tree = Make<TreeEditor>();
    tree->PlaceAt(Vec3(720, 0, 720));
    Frame();
    EXPECT_NEAR(tree->GetTransform().GetTranslation().y, 0.0f, 1e-3f);
    AddRamp(BoundingBox(Vec3(600, 0, 600), Vec3(900, 0, 900)), 0.0f, 0.25f);
    Frame();
    // The ramp rises by 0.25 per unit along Z from its edge at 600, so at z = 720 the ground is
    // 120 x 0.25 = 30.
    EXPECT_NEAR(tree->GetTransform().GetTranslation().y, 30.0f, 0.05f);

    // Turned and moved, it stands on the ground where it goes.
    tree->Rotate(Matrix(), Vec3(720, 0, 720), tree->GetPos(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(tree->GetAngle(), 0.5f);
    tree->Move(Matrix(), Vec3(720, 0, 720), Vec3(0, 0, 80));
    const Matrix m = tree->GetTransform();
    // The move of 80 along Z leads to z = 800, where the ground is 200 x 0.25 = 50.
    EXPECT_NEAR(m.GetTranslation().y, 50.0f, 0.05f);
    // The expected matrix is a turn around Y and a translation, nothing else: the tree follows the
    // height of the slope but stays upright on it.
    Matrix turn = Matrix::RotationY(0.5f);
    turn.Translate(tree->GetPos());
    EXPECT_TRUE(m.NearlyEqual(turn, 1e-4f));
}

TEST_F(TreeEditorTest, ASavedTreeStandsAtTheOriginAndPlantsAsATree) {
    auto* tree = Make<TreeEditor>();
    // The designer is given a turn and a place of its own, so that a file which took over the
    // placement would differ from the identity expected below.
    tree->Rotate(Matrix(), Vec3(), Vec3(300, 0, 200), 0.0f, 0.7f);
    Frame();
    const Matrix placed = tree->GetTransform();
    const std::string path = dataFolder + "/tree/designed.qvm";
    ASSERT_TRUE(tree->SaveModelAs(path));
    // Saving writes the tree without its placement, yet the designer in the scene must stand
    // exactly where it stood before.
    EXPECT_TRUE(tree->GetTransform().NearlyEqual(placed, 0.0f + 1e-9f));
    EXPECT_TRUE(prompter.texts.empty());
    // Chosen under the data folder, the file lies in the user's own data folder at that data path.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(files->GetUserFolder() + "data/tree/designed.qvm"));

    Model saved("data\\tree\\designed.qvm");
    saved.Load();
    // The file is read back through its data path. An identity root means that whoever plants the
    // tree decides alone where it stands.
    EXPECT_TRUE(saved.GetRoot().GetMatrix().NearlyEqual(Matrix::Identity(), 1e-9f));
    EXPECT_NE(saved.FindNode("Branch0_Wind1"), nullptr);
    EXPECT_EQ(saved.FindNode("Branch0_Wind1")->GetSway() & 0xFFFF, 500u);

    auto* planted = Make<Tree>();
    planted->Create("data\\tree\\designed.qvm", Vec3(100, 0, 100), 0);
    // The planted copy has the triangles of the whole designed tree, so the trunk, branches and
    // leaves all survived the trip through the file.
    EXPECT_EQ(planted->GetModel()->GetTriangleCount(), tree->GetTriangleCount());

    // A file that cannot be written is reported and changes nothing.
    const std::string bad = scratch + "/no such folder/designed.qvm";
    EXPECT_FALSE(tree->SaveModelAs(bad));
    ASSERT_EQ(prompter.texts.size(), 1u);
    // The message names the path as it was given and adds the actual cause on a second line.
    // Exactly one message is expected, as the save before it reported nothing.
    EXPECT_EQ(prompter.texts[0], "Error writing " + bad + ". Is disk full?\nThe folder does not exist.");
    EXPECT_TRUE(tree->GetTransform().NearlyEqual(placed, 1e-9f));
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// A tree saved again over its file: the trees already planted from it show the new tree at once, where
// they stood and at the size they had.
TEST_F(TreeEditorTest, TreesPlantedFromAFileShowItAsSavedAgainAtOnce) {
    TreeEditor* designer = Grow();
    const std::string path = dataFolder + "/tree/designed.qvm";
    ASSERT_TRUE(designer->SaveModelAs(path));
    auto* planted = Make<Tree>();
    planted->Create("data\\tree\\designed.qvm", Vec3(100, 0, 100), 0);
    Frame();
    const int32_t before = planted->GetModel()->GetTriangleCount();
    ASSERT_EQ(before, designer->GetTriangleCount());
    // Size and position are remembered before the second save, because the planted tree has to
    // keep both while its model changes.
    const Vec3 size = planted->GetSize();
    Vec3 where;
    planted->GetPosition(where);

    designer->GetDesign().numBranches = 5;
    designer->Build();
    // Guards the comparison that follows: if both designs had the same number of triangles, a
    // planted tree still showing the old model would pass.
    ASSERT_NE(designer->GetTriangleCount(), before);
    // Saved this time where the save dialog starts: the tree folder among the user's own data.
    ASSERT_TRUE(designer->SaveModelAs(files->GetUserFolder() + "data/tree/designed.qvm"));
    // No Frame runs between the save and this check, so the planted tree must have been switched
    // over during the save. The second path differs from the first on disk but stands for the same
    // data path.
    EXPECT_EQ(planted->GetModel()->GetTriangleCount(), designer->GetTriangleCount());
    // The new tree is drawn at the size the planted one had, its trunk where it stood.
    EXPECT_EQ(planted->GetSize(), size);
    Vec3 standing;
    EXPECT_EQ(planted->GetPosition(standing), where);
    // The stored size alone could be right while the drawing is not, so the bounds of the new
    // model as placed are compared as well, with a small tolerance for the scaling.
    EXPECT_TRUE(Vec3NearlyEqual(planted->GetBounds().GetSize(), size, 0.01f));
    // And so does a tree planted after the second save.
    auto* later = Make<Tree>();
    later->Create("data\\tree\\designed.qvm", Vec3(300, 0, 100), 0);
    EXPECT_EQ(later->GetModel()->GetTriangleCount(), designer->GetTriangleCount());
    Frame();
}

// A file name as long as a document's line holds is cut on saving as every string is; writing the whole
// line once ended the program.
TEST_F(TreeEditorTest, AFileNameAsLongAsALineSavesCut) {
    TreeEditor* tree = Grow([](TreeDesign&) {});
    // The name has 15 + 4067 + 4 = 4086 characters; with the 9 of "TrunkTex=" the line comes to
    // 4095.
    const std::string name = "data\\tree\\bark\\" + std::string(4067, 'b') + ".jpg";
    std::string block = SaveBlock(*tree);
    // The 9 skips "TrunkTex=", so that only the value is exchanged and measured, here and after
    // saving.
    const size_t at = block.find("TrunkTex=") + 9;
    block.replace(at, block.find('\n', at) - at, name);
    auto* copy = LoadBlock<TreeEditor>(block);
    const std::string saved = SaveBlock(*copy);
    const size_t from = saved.find("TrunkTex=") + 9;
    EXPECT_EQ(saved.find('\n', from) - from, Persist::StringWriteLimit);
}

// Fixes the order of the keys, the way numbers are written, and that a block read and saved again
// gives the same text.
TEST_F(TreeEditorTest, TheKeysComeInTheirOrderAndReadBack) {
    TreeEditor* tree = Grow([](TreeDesign& d) {
        d.trunkSeed = 7;
        d.branchSpacingDist = 3.5f;
    });
    tree->PlaceAt(Vec3(10, 0, 20));
    const std::string block = SaveBlock(*tree);
    std::vector<std::string> keys;
    std::istringstream lines(block);
    for (std::string line; std::getline(lines, line);) {
        // Keeps what stands before the first "=", so values that contain another "=" do not
        // matter.
        keys.push_back(line.substr(0, line.find('=')));
    }
    const std::vector<std::string> expected = {"Index",
                                               "Magic",
                                               "Pos",
                                               "Angle",
                                               "TrunkTex",
                                               "TrunkHeight",
                                               "TrunkTopDiam",
                                               "TrunkBotDiam",
                                               "TrunkCurveFactor",
                                               "TrunkNumSegs",
                                               "TrunkNumSides",
                                               "TrunkSeed",
                                               "BranchModel",
                                               "NumBranches",
                                               "BranchStartHeight",
                                               "BranchEndHeight",
                                               "BranchSpacingDist",
                                               "BranchSpacingAngle",
                                               "BranchMinScaleTop",
                                               "BranchMaxScaleTop",
                                               "BranchMinScaleBottom",
                                               "BranchMaxScaleBottom",
                                               "BranchMinTiltTop",
                                               "BranchMaxTiltTop",
                                               "BranchMinTiltBottom",
                                               "BranchMaxTiltBottom",
                                               "BranchMinRollTop",
                                               "BranchMaxRollTop",
                                               "BranchMinRollBottom",
                                               "BranchMaxRollBottom",
                                               "BranchSeed",
                                               "FoliageModel",
                                               "FoliageMinTop",
                                               "FoliageMaxTop",
                                               "FoliageMinBottom",
                                               "FoliageMaxBottom",
                                               "FoliageMinTiltTop",
                                               "FoliageMaxTiltTop",
                                               "FoliageMinTiltBottom",
                                               "FoliageMaxTiltBottom",
                                               "FoliageMinRollTop",
                                               "FoliageMaxRollTop",
                                               "FoliageMinRollBottom",
                                               "FoliageMaxRollBottom",
                                               "FoliageSeed"};
    EXPECT_EQ(keys, expected);
    // Real numbers are written with six decimals and whole numbers without any. The line breaks on
    // both sides make sure that the entire line is matched.
    EXPECT_NE(block.find("\nTrunkHeight=140.000000\n"), std::string::npos);
    EXPECT_NE(block.find("\nTrunkNumSegs=16\n"), std::string::npos);
    EXPECT_NE(block.find("\nTrunkSeed=7\n"), std::string::npos);
    EXPECT_NE(block.find("\nBranchSpacingDist=3.500000\n"), std::string::npos);
    EXPECT_NE(block.find("\nBranchModel=data\\tree\\branch\\maple_branch.qvm\n"), std::string::npos);

    auto* copy = LoadBlock<TreeEditor>(block);
    // Loading grows the tree straight away, so a loaded designer does not wait for the next
    // update.
    EXPECT_FALSE(copy->IsRebuildPending());
    std::string again = SaveBlock(*copy);
    // Only the handle differs.
    EXPECT_EQ(again.substr(again.find("Pos=")), block.substr(block.find("Pos=")));
    EXPECT_EQ(copy->GetTriangleCount(), tree->GetTriangleCount());

    // A block without "NumBranches" grows a trunk only.
    const size_t at = block.find("NumBranches=");
    std::string bare = block;
    // Erases the line together with its line break, hence the + 1. The position was found in
    // `block` and holds for `bare`, which is still an identical copy at this point.
    bare.erase(at, block.find('\n', at) - at + 1);
    auto* trunkOnly = LoadBlock<TreeEditor>(bare);
    // A missing count is read as 0 and not as the default of 13 that a newly made designer has.
    EXPECT_EQ(trunkOnly->GetDesign().numBranches, 0);
    EXPECT_TRUE(BranchesOf(*trunkOnly).GetChildren().empty());
}

TEST_F(TreeEditorTest, TheTriangleCountShowsOnlyWhileTheTreeIsSelected) {
    auto* tree = Make<TreeEditor>();
    Frame();
    // Draws one frame by hand and returns the overlay texts. The list is cleared first, so each
    // call reports its own frame only, and the text appears after DrawTextOverlay has run, since
    // Render merely queues it.
    const auto draw = [&] {
        device->overlayTexts.clear();
        auto context = MakeContext(Vec3(0, 200, -600), Vec3(0, 80, 0));
        tree->Render(context.get());
        context->FlushTransparent();
        device->DrawTextOverlay(*context); // as the frame ends
        return device->overlayTexts;
    };
    EXPECT_TRUE(draw().empty());
    scene->Select({tree});
    // The recorded text ends with its screen position, here 20,20.
    const std::string expected = "Tree Designer: " + std::to_string(tree->GetTriangleCount()) + " tris@20,20";
    EXPECT_EQ(draw(), std::vector<std::string>{expected});
    scene->Select({});
    EXPECT_TRUE(draw().empty());
}

// Checks the rows of a designer in the scene and then the table for adding a new one, which differ
// in their title and in the save button.
TEST_F(TreeEditorTest, RowsAndTheAddTable) {
    auto* tree = Make<TreeEditor>();
    Props rows;
    tree->GetProps(rows);
    std::vector<int32_t> ids;
    for (const Prop& row : rows) {
        ids.push_back(row.id);
    }
    // The expected ids are the title row 2, the run from 3 to 46 and the save button 52. The order
    // matters as well, because the vectors are compared element by element.
    std::vector<int32_t> expected = {2};
    for (int32_t id = 3; id <= 46; ++id) {
        expected.push_back(id);
    }
    expected.push_back(52);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(rows[0].value, "Edit Tree Designer");
    EXPECT_EQ(rows[rows.Find(TreeEditor::PropBranchSection)].value, "Branches");
    EXPECT_EQ(rows[rows.Find(TreeEditor::PropTrunkTex)].extra, "data\\tree\\bark\\");
    EXPECT_EQ(rows[rows.Find(TreeEditor::PropFoliageModel)].extra, "data\\tree\\foliage\\");
    EXPECT_EQ(ParseFloatParams(rows[rows.Find(TreeEditor::PropBranchSpacingDist)]).precision, 1);
    EXPECT_EQ(ParseFloatParams(rows[rows.Find(TreeEditor::PropTrunkNumSides)]).label, "# sides");
    // The row stops at 120 although the default height is 140, so a tree can keep a height that
    // its row would not offer.
    EXPECT_EQ(ParseFloatParams(rows[rows.Find(TreeEditor::PropTrunkHeight)]).hardMax, 120.0f);
    EXPECT_EQ(ParseFloatParams(rows[rows.Find(TreeEditor::PropBranchSpacingAngle)]).unit, UnitKind::Angle);
    EXPECT_EQ(rows[rows.Find(TreeEditor::PropSave)].type, PropType::PropButton);

    TreeEditor::BuildDefaultProps();
    const Props& table = TreeEditor::GetDefaultProps();
    EXPECT_EQ(table[0].value, "Add Tree Designer");
    // The table for adding has no save button, as no tree has been grown at that point.
    EXPECT_EQ(table.Find(TreeEditor::PropSave), -1);
    EXPECT_EQ(table.GetInt(TreeEditor::PropNumBranches, -1), 13);
    EXPECT_EQ(table.GetString(TreeEditor::PropBranchModel, ""), TreeEditor::DefaultBranchModel);
    EXPECT_FLOAT_EQ(table.GetFloat(TreeEditor::PropTrunkHeight, 0), 140.0f);
}

// ---- The README's garden of designs ----

TEST_F(PlacedTest, TheGardenOfDesignsGrowsEveryTreeOnTheMound) {
    // The bundled data, so the designs' own barks, branches and leaves are read.
    DataFileSystem::Options options;
    // The file system is replaced before the scene is opened, so that the design's models are
    // looked up in the bundled data and not in the folder the fixture set up. This test uses
    // PlacedTest directly and so does not write the small maple models either.
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/tree-designs.qmd"))) << Log();
    Frame();
    Frame();
    std::vector<TreeEditor*> trees;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::TreeEditor)) {
            // The cast is valid because the kind was tested in the line before.
            trees.push_back(static_cast<TreeEditor*>(object));
        }
    }
    ASSERT_EQ(trees.size(), 3u);
    // Any log line that names a path in the tree folder fails the test, since a design whose parts
    // are missing would still grow, only without them.
    EXPECT_FALSE(LogHas("data\\tree\\")) << "a part of a design is missing:\n" << Log();
    std::vector<std::string> branchModels;
    for (TreeEditor* tree : trees) {
        std::string branchModel;
        tree->GetPropText(TreeEditor::PropBranchModel, branchModel, nullptr);
        branchModels.push_back(branchModel);
        // The foot stands on the raised ground, neither floating nor sunk.
        const Vec3 foot = Vec3().Transform(tree->GetModel()->GetRoot().GetMatrix());
        const float ground = SurfaceHeightAt(Vec3(foot.x, 0, foot.z), nullptr, nullptr, nullptr, nullptr,
                                             SurfaceMode::Terrain, nullptr, 0, 0);
        // Makes sure the tree really stands on the mound. On flat ground at height 0 the
        // comparison of foot and ground would hold just as well and prove nothing.
        EXPECT_GT(ground, 5.0f);
        EXPECT_NEAR(foot.y, ground, 0.01f);
        const ModelNode& branches = BranchesOf(*tree);
        ASSERT_FALSE(branches.GetChildren().empty()) << branchModel;
        // Every branch of a leafy design carries leaves; the bare design carries none.
        const bool leafy = tree->GetDesign().foliageMaxTop > 0;
        for (const auto& branch : branches.GetChildren()) {
            // The first mesh is the branch, so more than one means leaves. Comparing with `leafy`
            // checks both directions at once: no bare branch on a leafy tree and no leaf on the
            // bare one.
            EXPECT_EQ(branch->GetMeshes().size() > 1, leafy) << branch->GetName();
        }
    }
    // std::unique only finds equal neighbours, so the names are sorted first. It returns the end
    // when it removed nothing, which means the three designs use three different branch models.
    std::sort(branchModels.begin(), branchModels.end());
    EXPECT_EQ(std::unique(branchModels.begin(), branchModels.end()), branchModels.end());
}
