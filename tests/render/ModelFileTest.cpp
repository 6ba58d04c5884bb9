// Model files: the fixture model's structure, saving and reading back, damaged files, empty meshes and the
// default model's stand-in.
#include "ModelTestSupport.h"

#include "core/App.h"
#include "platform/system/SafeFile.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "render/Texture.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

using ModelFileTest = ModelTest;

// Compares the raw bytes, which is stricter than comparing floats: 0.0 and -0.0 count as
// different, while a NaN with the same bits counts as equal. A matrix that is rebuilt or rounded
// on its way through a file therefore fails here.
void ExpectMatrixEq(const Matrix& a, const Matrix& b, const std::string& where) {
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << where;
}

// Node by node, mesh by mesh and material by material.
void ExpectSameTree(const ModelNode& a, const ModelNode& b) {
    const std::string& where = a.GetName();
    EXPECT_EQ(a.GetName(), b.GetName());
    ExpectMatrixEq(a.GetMatrix(), b.GetMatrix(), where);
    EXPECT_EQ(a.GetFlags(), b.GetFlags()) << where;
    // Only the low 16 bits are compared; a difference in the upper bits goes unnoticed.
    EXPECT_EQ(a.GetSway() & 0xFFFF, b.GetSway() & 0xFFFF) << where;
    // The size checks are assertions because the loops below index both lists with one counter. In
    // a void helper an assertion leaves this call only, so after a mismatch in one child its
    // siblings are still compared.
    ASSERT_EQ(a.GetBones().size(), b.GetBones().size()) << where;
    for (size_t k = 0; k < a.GetBones().size(); ++k) {
        const BoneBinding& x = a.GetBones()[k];
        const BoneBinding& y = b.GetBones()[k];
        EXPECT_EQ(x.name, y.name) << where;
        EXPECT_EQ(x.paletteIndex, y.paletteIndex) << where;
        EXPECT_EQ(x.treeOrder, y.treeOrder) << where;
        // The copy's binding must have found its node before the name can be read. Bones are
        // compared by name because each tree has nodes of its own, so their pointers differ.
        ASSERT_NE(y.bone, nullptr) << where;
        EXPECT_EQ(x.bone->GetName(), y.bone->GetName()) << where;
        ExpectMatrixEq(x.offset, y.offset, where);
    }
    ASSERT_EQ(a.GetMeshes().size(), b.GetMeshes().size()) << where;
    for (size_t m = 0; m < a.GetMeshes().size(); ++m) {
        const Mesh& x = *a.GetMeshes()[m];
        const Mesh& y = *b.GetMeshes()[m];
        std::vector<MeshVertex> vx = x.GetVertices();
        std::vector<MeshVertex> vy = y.GetVertices();
        ASSERT_EQ(vx.size(), vy.size()) << where;
        EXPECT_EQ(std::memcmp(vx.data(), vy.data(), vx.size() * sizeof(MeshVertex)), 0) << where;
        EXPECT_EQ(x.GetIndices(), y.GetIndices()) << where;
        ASSERT_EQ(x.IsSkinned(), y.IsSkinned()) << where;
        if (x.IsSkinned()) {
            // There is one skin record per vertex, so the vertex count, already known to be equal,
            // also gives the length here.
            EXPECT_EQ(std::memcmp(x.GetSkinRecords(), y.GetSkinRecords(), vx.size() * sizeof(SkinRecord)), 0) << where;
        }
        EXPECT_EQ(x.material.color, y.material.color) << where;
        EXPECT_EQ(x.material.solid, y.material.solid) << where;
        EXPECT_EQ(x.material.shader, y.material.shader) << where;
        // This compares pointers: both trees must hold the same texture object, not merely
        // textures that look alike.
        EXPECT_EQ(x.material.baseTexture.Get(), y.material.baseTexture.Get()) << where;
    }
    ASSERT_EQ(a.GetChildren().size(), b.GetChildren().size()) << where;
    for (size_t c = 0; c < a.GetChildren().size(); ++c) {
        ExpectSameTree(*a.GetChildren()[c], *b.GetChildren()[c]);
    }
}

TEST_F(ModelFileTest, FixtureReadsWithItsConventions) {
    Model* model = GetModel(FixtureName);
    ASSERT_NE(model, nullptr);
    // A pointer that is not null proves little, since a missing or damaged file also yields a
    // model. This flag tells the fixture from the default model that would stand in for it.
    EXPECT_TRUE(model->GetFlags() & ModelFlags::FromOwnFile);
    EXPECT_FALSE(LogHas("not found"));

    // The node is stored as "base", so this lookup also shows that case does not matter.
    ModelNode* base = model->FindNode("BASE");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->GetMeshes().size(), 1u);
    const Material& textured = base->GetMeshes()[0]->material;
    EXPECT_FALSE(textured.solid);
    ASSERT_TRUE(textured.baseTexture);
    EXPECT_EQ(textured.baseTexture->GetName(), Texture::DefaultFile);
    // Charts join triangles that share vertex indices. The mesh has 24 vertices, and its six
    // charts are groups of triangles with no index in common.
    EXPECT_EQ(base->GetMeshes()[0]->GetCharts()->size(), 6u);

    EXPECT_EQ(model->FindNode("leaves_wind2")->GetSway() & 0xFFFF, 1000u);
    EXPECT_FALSE(model->FindNode("fx_spray")->GetFlags() & ModelNodeFlags::Visible);
    EXPECT_EQ(model->FindNode("pool")->GetMeshes()[0]->material.shader, ShaderRow::Water);

    // The bones are listed tip first in the file and drawn in tree order, root first.
    ModelNode* body = model->FindNode("body");
    // The root is second in the file and keeps palette number 2 although it is first in this list.
    // Sorting by tree order must not renumber the bones, because the skin records refer to them by
    // these numbers, which count from 1.
    ASSERT_EQ(body->GetBones().size(), 2u);
    EXPECT_EQ(body->GetBones()[0].name, "bone_root");
    EXPECT_EQ(body->GetBones()[0].paletteIndex, 2);
    EXPECT_EQ(body->GetBones()[0].bone, model->FindNode("bone_root"));
    EXPECT_LT(body->GetBones()[0].treeOrder, body->GetBones()[1].treeOrder);
    EXPECT_TRUE(model->FindNode("bone_tip")->GetFlags() & ModelNodeFlags::Bone);
    ASSERT_TRUE(body->GetMeshes()[0]->IsSkinned());
    EXPECT_EQ(body->GetMeshes()[0]->GetCharts(), nullptr);
}

TEST_F(ModelFileTest, SavedModelReadsBackEqual) {
    Model* loaded = GetModel(FixtureName);
    ASSERT_NE(loaded, nullptr);
    // The writer gives back the very bytes the file held: bones in the order of the skin records' numbers,
    // the water material under a name that asks for the water shader.
    EXPECT_EQ(WrittenBytes(*loaded), DataFileBytes("test/fixture.qvm"));

    const std::string path = scratch + "/saved.qvm";
    ASSERT_TRUE(loaded->Save(path));
    // A successful save must leave no temporary file beside its target.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The saved bytes go into a separate model, so the comparison below is between two trees and
    // not between one tree and itself.
    Model copy("saved.qvm");
    ASSERT_TRUE(ReadBytes(copy, saved));
    ExpectSameTree(loaded->GetRoot(), copy.GetRoot());
}

TEST_F(ModelFileTest, FailedSaveKeepsTheOldFile) {
    Model* loaded = GetModel(FixtureName);
    const std::string path = scratch + "/kept.qvm";
    {
        // The inner scope closes the stream, so the old text is on disk before the save is tried.
        std::ofstream old(path, std::ios::binary);
        old << "the old model";
    }
    // A full disk: the old file stays, and the reason comes back for the user.
    Platform::SetReplaceFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        // Fails the way the system's write does, with -1 and the cause in errno; the message
        // expected below is derived from that cause.
        errno = ENOSPC;
        return -1;
    });
    std::string reason;
    EXPECT_FALSE(loaded->Save(path, &reason));
    // The hook stays until it is reset. It has to go before the second save below, which must fail
    // because of its folder. The check above is an EXPECT, so this line is reached even if that
    // check fails.
    Platform::SetReplaceFileWriteForTesting(nullptr);
    EXPECT_EQ(reason, "The disk is full.");
    std::ifstream in(path);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the old model");
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        // The dot at the end of the prefix lets "kept.qvm" itself pass but catches anything named
        // after it, such as "kept.qvm.tmp".
        EXPECT_FALSE(entry.path().filename().string().starts_with("kept.qvm.")) << "left beside it: " << entry.path();
    }
    // The same string is passed again: a new failure replaces the earlier reason rather than
    // adding to it.
    EXPECT_FALSE(loaded->Save(scratch + "/no such folder/model.qvm", &reason));
    EXPECT_EQ(reason, "The folder does not exist.");
}

// Returns the offset of the first place where the name stands with its closing zero byte, or 0 if
// there is none. Comparing the zero too means "body" does not match the start of a longer name,
// and the loop's bound keeps that extra byte inside the array. A node's name starts 4 bytes into
// its block, so callers subtract 4 to reach the block.
uint32_t FindName(const std::vector<uint8_t>& bytes, const char* name) {
    for (size_t at = 0; at + std::strlen(name) < bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, name, std::strlen(name) + 1) == 0) {
            return uint32_t(at);
        }
    }
    return 0;
}

// Overwrites four bytes in place and never grows the array, so the offset must leave room for
// them. The copy also works at offsets that are not aligned.
void Put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// One way to spoil the fixture. The name also becomes the test's suffix and the damaged file's
// name, so it must be unique and hold only letters, digits and underscores. The last field is text
// that the log must contain.
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* logged;
};

class DamagedModelTest : public ModelTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedModelTest, IsRefusedWithAReasonAndTheDefaultStandsIn) {
    std::vector<uint8_t> bytes = DataFileBytes("test/fixture.qvm");
    // The furthest fixed offset patched below is 680 + 16 + 532 + 24 * 32 = 1996, two bytes long,
    // so a file of more than 2000 bytes has room for it.
    ASSERT_GT(bytes.size(), 2000u);
    GetParam().apply(bytes);
    Model model("damaged.qvm");
    EXPECT_FALSE(ReadBytes(model, bytes));
    EXPECT_TRUE(LogHas(GetParam().logged)) << Log();

    // Loaded as a resource from an install folder of the test's own, beside the built default model,
    // the damaged file is replaced by the default model.
    const std::filesystem::path install = scratch + "/install";
    // This also creates "data", which must exist before the copy below can make "data/default" in
    // it.
    std::filesystem::create_directories(install / "data/test/damaged");
    std::filesystem::copy(BuiltDataPath("default"), install / "data/default");
    std::ofstream(install / "data/test/damaged" / (std::string(GetParam().name) + ".qvm"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The old file system is destroyed before the new one is built; assigning directly would keep
    // both alive for a moment.
    files.reset();
    DataFileSystem::Options options;
    options.installFolder = install.string();
    files = std::make_unique<DataFileSystem>(options);
    Model* loaded = GetModel(std::string("data\\test\\damaged\\") + GetParam().name + ".qvm");
    EXPECT_FALSE(loaded->GetFlags() & ModelFlags::FromOwnFile);
    EXPECT_TRUE(LogHas("not found, loading ./data/default/default.qvm"));
    EXPECT_EQ(loaded->GetRoot().GetName(), "default");
    EXPECT_GT(loaded->GetTriangleCount(), 0);
}

// Offsets in the fixture: the root's node block at 8, the first child ("base") at 344 with its mesh header
// at 680; the body's node block just before its name.
constexpr uint32_t BaseMesh = 680;

// A node block takes 336 bytes: 4 bytes, a 256-byte name, a 64-byte matrix, and the child count at
// 332. So the first child is at 8 + 336 = 344 and its mesh at 344 + 336 = 680. A mesh has a
// 16-byte header with the vertex count at 4 and the skin record count at 12, then 532 bytes of
// material, 32 per vertex, 2 per index, and the skin records. A change to this layout must be
// carried into every offset here.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedModelTest,
    ::testing::Values(
        Damage{"magic", [](auto& b) { Put32(b, 0, 0x12345678); }, "damaged.qvm is not a valid model"},
        Damage{"version", [](auto& b) { Put32(b, 4, 101); }, "old version number (expected=102, actual=101)"},
        Damage{"truncated", [](auto& b) { b.erase(b.end() - 7, b.end()); }, "damaged"},
        Damage{"header_only", [](auto& b) { b.erase(b.begin() + 12, b.end()); }, "node block is missing"},
        Damage{"child_count", [](auto& b) { Put32(b, 8 + 332, 0x10000000); }, "past the end of the file"},
        Damage{"vertex_count", [](auto& b) { Put32(b, BaseMesh + 4, 0x08000000); }, "run past the end"},
        Damage{"index", [](auto& b) { std::memset(b.data() + BaseMesh + 16 + 532 + 24 * 32, 0xFF, 2); },
               "index 65535 of a mesh of 24 vertices"},
        Damage{"skin_count", [](auto& b) { Put32(b, FindName(b, "body") - 4 + 336 + 640 + 12, 5); },
               "5 skin records for 6 vertices"},
        Damage{"bone_number",
               [](auto& b) {
                   // From the name back 4 to the node block, over its 336 bytes, then over two
                   // bone records of 320 bytes each, a 256-byte name and a 64-byte matrix.
                   uint32_t mesh = FindName(b, "body") - 4 + 336 + 640;
                   // Skips the header, the material, 6 vertices and 12 indices to the first skin
                   // record, whose bone numbers start at byte 12. Numbers count from 1, so with
                   // two bones 3 is the first one too high.
                   b[mesh + 16 + 532 + 6 * 32 + 12 * 2 + 12] = 3;
               },
               "bone 3 of a node with 2 bones"},
        Damage{"bone_name", [](auto& b) { std::memset(b.data() + FindName(b, "body") - 4 + 336, 'x', 256); },
               "bone record 0 of node body is damaged"},
        Damage{"node_name", [](auto& b) { std::memset(b.data() + 12, 'x', 256); }, "a node name has no end"}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

void PutFloat(std::vector<uint8_t>& bytes, uint32_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }

// Walks the 16 elements as one run, which relies on the four rows lying directly after one
// another.
bool AllFinite(const Matrix& m) {
    return std::all_of(&m.m[0][0], &m.m[0][0] + 16, [](float v) { return std::isfinite(v); });
}

// Numbers that are not finite read as stand-ins, with a warning: a matrix as the identity, a vertex's and a
// skin weight's as 0, a colour's as full; the model still reads.
TEST_F(ModelFileTest, NumbersThatAreNotFiniteReadAsStandIns) {
    const float inf = std::numeric_limits<float>::infinity();
    // Offsets are functions because those in the body depend on where its name is found. The root
    // matrix entry is at 8 + 4 + 256 + 20 = 288, the sixth float and so on the diagonal; the
    // vertex entry is the first vertex's y.
    const struct Place {
        const char* name;
        std::function<uint32_t(const std::vector<uint8_t>&)> at;
    } places[] = {
        {"root matrix", [](auto&) { return 8u + 4 + 256 + 4 * 5; }},
        {"vertex", [](auto&) { return BaseMesh + 16 + 532 + 4; }},
        {"colour", [](auto&) { return BaseMesh + 16 + 516; }},
        {"bone offset", [](auto& b) { return FindName(b, "body") - 4 + 336 + 256 + 4 * 12; }},
        {"skin weight", [](auto& b) { return FindName(b, "body") - 4 + 336 + 640 + 16 + 532 + 6 * 32 + 12 * 2 + 4; }},
    };
    for (const Place& place : places) {
        for (float value : {std::nanf(""), -inf}) {
            SCOPED_TRACE(std::string(place.name) + (std::isnan(value) ? " nan" : " -inf"));
            // Each round starts from a fresh copy, so exactly one number is bad at a time.
            std::vector<uint8_t> bytes = DataFileBytes("test/fixture.qvm");
            PutFloat(bytes, place.at(bytes), value);
            Model model("unusual.qvm");
            ASSERT_TRUE(ReadBytes(model, bytes));
            EXPECT_TRUE(LogHas("not finite")) << Log();
            // The lambda calls itself through the variable it is stored in, captured by reference,
            // so the variable needs a declared type and must outlive the calls.
            std::function<void(const ModelNode&)> check = [&check](const ModelNode& node) {
                EXPECT_TRUE(AllFinite(node.GetMatrix())) << node.GetName();
                for (const BoneBinding& bone : node.GetBones()) {
                    EXPECT_TRUE(AllFinite(bone.offset)) << bone.name;
                }
                for (const auto& mesh : node.GetMeshes()) {
                    for (const MeshVertex& v : mesh->GetVertices()) {
                        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) {
                            EXPECT_TRUE(std::isfinite(f)) << node.GetName();
                        }
                    }
                    const Color& c = mesh->material.color;
                    // One test covers all four parts, since an infinity or NaN in any of them
                    // carries through the sum.
                    EXPECT_TRUE(std::isfinite(c.r + c.g + c.b + c.a)) << node.GetName();
                    if (mesh->IsSkinned()) {
                        for (int32_t k = 0; k < mesh->GetVertexCount(); ++k) {
                            const SkinRecord& r = mesh->GetSkinRecords()[k];
                            EXPECT_TRUE(std::isfinite(r.weight0 + r.weight1 + r.weight2)) << node.GetName();
                        }
                    }
                }
                for (const auto& child : node.GetChildren()) {
                    check(*child);
                }
            };
            check(model.GetRoot());
            // The bounds are worked out from the tree, where a single bad number could still
            // spread into the box.
            const BoundingBox box = model.GetBounds();
            EXPECT_TRUE(std::isfinite(box.min.x + box.min.y + box.min.z + box.max.x + box.max.y + box.max.z));
        }
    }
}

TEST_F(ModelFileTest, EmptyMeshIsSkippedWithAWarning) {
    Model model("with_empty.qvm");
    model.InitEmpty();
    auto node = std::make_unique<ModelNode>("holder", &model);
    // A mesh made without arrays has no vertices. The writer still puts it in the file, so it is
    // the reader that skips it, as the log line below shows.
    node->AddMesh(std::make_unique<Mesh>());
    std::vector<MeshVertex> vertices = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2};
    node->AddMesh(std::make_unique<Mesh>(vertices.data(), indices.data(), 0, 3, 3, Material(), false));
    model.GetRoot().AddChild(std::move(node));

    Model copy("with_empty.qvm");
    ASSERT_TRUE(ReadBytes(copy, WrittenBytes(model)));
    ModelNode* holder = copy.FindNode("holder");
    ASSERT_NE(holder, nullptr);
    // The warning's mesh 0 is the place in the file; after the skip the triangle takes place 0 in
    // the node, and its three vertices identify it.
    ASSERT_EQ(holder->GetMeshes().size(), 1u);
    EXPECT_EQ(holder->GetMeshes()[0]->GetVertexCount(), 3);
    EXPECT_TRUE(LogHas("Model::Read: with_empty.qvm: skipping empty mesh 0 of node holder"));
}

TEST_F(ModelFileTest, MissingFileShowsTheDefaultModel) {
    Model* missing = GetModel("data\\nowhere\\tree.qvm");
    ASSERT_NE(missing, nullptr);
    // The caller gets a usable model either way; only this flag and the log show that the file was
    // missing. The log gives the path with forward slashes although it was asked for with
    // backslashes.
    EXPECT_FALSE(missing->GetFlags() & ModelFlags::FromOwnFile);
    EXPECT_TRUE(LogHas("Model data/nowhere/tree.qvm not found, loading ./data/default/default.qvm"));
    EXPECT_EQ(missing->GetRoot().GetName(), "default");
    // A bone name that matches no node only warns.
    EXPECT_FALSE(LogHas("Unable to bind"));
}

} // namespace
