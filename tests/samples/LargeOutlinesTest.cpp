// Documents of one outline of many points open with the very masks, ground and meshes that an earlier build
// of the program gave them, kept in a fixture as digests: the path, stream, deck, retaining wall and raised
// region of 1,000 points that the benchmark of large outlines opens, each opened as the program opens a
// document and settled. What this build gives is written to the scratch folder (kept with
// QM_KEEP_SCRATCH=1), to take over after a reviewed change.
#include "samples/SampleStage.h"

#include "support/Digest.h"
#include "support/Files.h"
#include "support/LargeOutlines.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "document/HeightDeltaGrid.h"
#include "document/Scene.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Region.h"
#include "objects/water/RippleSurface.h"
#include "objects/water/Stream.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/Texture.h"
#include "render/TextureStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using LargeOutlines::Kind;

constexpr int PointCount = 1000;
const char* const FixtureName = "fixtures/large-outline-digests.txt";

void AddNode(Digest& digest, const ModelNode& node) {
    digest.Add(node.GetName().data(), node.GetName().size());
    digest.Add(node.GetMatrix());
    for (const auto& mesh : node.GetMeshes()) {
        const std::vector<MeshVertex> vertices = mesh->GetVertices();
        const std::vector<uint16_t> indices = mesh->GetIndices();
        digest.Add(vertices.size());
        digest.Add(vertices.data(), vertices.size() * sizeof(MeshVertex));
        digest.Add(indices.size());
        digest.Add(indices.data(), indices.size() * sizeof(uint16_t));
    }
    for (const auto& child : node.GetChildren()) {
        AddNode(digest, *child);
    }
}

std::string Hex(const Digest& digest) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest.Get()));
    return text;
}

// The digests of what the object built: its box; for the ground patches their outline as drawn, every
// level of the mask and the ground's height deltas; a stream's water and pick strip; the meshes of a deck's
// or a wall's model, node by node.
std::string Digests(Object& object) {
    std::string line = object.GetClassName();
    Digest bounds;
    const BoundingBox box = object.GetBounds();
    bounds.Add(box.min);
    bounds.Add(box.max);
    line += " bounds=" + Hex(bounds);
    if (object.IsKindOf(Region::ClassId)) {
        auto& region = static_cast<Region&>(object);
        Digest curve;
        const std::vector<Vec3>& points = region.GetCurve().points;
        curve.Add(points.size());
        curve.Add(points.data(), points.size() * sizeof(Vec3));
        line += " curve=" + Hex(curve);
        Digest mask;
        if (const Texture* texture = region.GetMask().GetTexture(); texture != nullptr && texture->GetImage()) {
            const TextureImage& image = *texture->GetImage();
            for (int32_t level = 0; level < image.GetLevelCount(); ++level) {
                const Surface* surface = image.GetLevel(level);
                mask.Add(surface->width);
                mask.Add(surface->height);
                mask.Add(surface->bytes.data(), surface->bytes.size());
            }
        }
        line += " mask=" + Hex(mask);
        Digest ground;
        if (const HeightDeltaGrid* grid = region.GetHeightDeltas()) {
            ground.Add(grid->GetWidth());
            ground.Add(grid->GetData(), size_t(grid->GetWidth()) * size_t(grid->GetHeight()) * sizeof(int16_t));
        }
        line += " ground=" + Hex(ground);
    }
    if (object.IsKindOf(Stream::ClassId)) {
        auto& stream = static_cast<Stream&>(object);
        Digest water;
        if (const RippleSurface* surface = stream.GetWaterSurface()) {
            water.AddBuffer(surface->GetVertexBuffer());
            water.AddBuffer(surface->GetColorBuffer());
        }
        water.Add(stream.GetPickPoints().data(), stream.GetPickPoints().size() * sizeof(Vec3));
        water.Add(stream.GetPickIndices().data(), stream.GetPickIndices().size() * sizeof(uint16_t));
        line += " water=" + Hex(water);
    }
    Model* model = nullptr;
    if (object.IsKindOf(Deck::ClassId)) {
        model = static_cast<Deck&>(object).GetModel();
    } else if (object.IsKindOf(RetWall::ClassId)) {
        model = static_cast<RetWall&>(object).GetModel();
    }
    if (model != nullptr) {
        Digest meshes;
        AddNode(meshes, model->GetRoot());
        line += " meshes=" + Hex(meshes);
    }
    return line + "\n";
}

// One line for each kind's document: the digests of its object once opened and settled.
std::string OpenEveryKind(Samples::SampleStage& stage, const ScratchFolder& scratch) {
    std::string out;
    for (Kind kind : LargeOutlines::AllKinds) {
        const std::string path = scratch.File(std::string(LargeOutlines::ClassNameOf(kind)) + ".qmd");
        WriteWholeFile(path, LargeOutlines::Document(kind, PointCount));
        Scene& scene = stage.GetScene();
        if (!scene.Open(path)) {
            out += std::string(LargeOutlines::ClassNameOf(kind)) + " does not open\n";
            continue;
        }
        stage.Settle();
        Object* found = nullptr;
        for (Object* object : scene.GetObjectList().GetObjects()) {
            if (std::string(object->GetClassName()) == LargeOutlines::ClassNameOf(kind)) {
                found = object;
            }
        }
        out += found != nullptr ? Digests(*found) : std::string(LargeOutlines::ClassNameOf(kind)) + " is missing\n";
    }
    return out;
}

TEST(LargeOutlines, OpenWithTheMasksGroundAndMeshesOfBefore) {
    ScratchFolder scratch;
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(BuildPath(), scratch.File("log.txt"), reason);
    ASSERT_NE(stage, nullptr) << reason;

    const std::string digests = OpenEveryKind(*stage, scratch);
    WriteWholeFile(scratch.File("digests.txt"), digests);
    const std::string expected = ReadWholeFile(FixturePath(FixtureName));
    ASSERT_FALSE(expected.empty()) << "no fixture " << FixtureName;
    std::istringstream got(digests);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    while (std::getline(want, wantLine)) {
        ASSERT_TRUE(std::getline(got, gotLine)) << "fewer objects than the fixture holds";
        EXPECT_EQ(wantLine, gotLine) << "this build's digests are in " << scratch.Path();
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "more objects than the fixture holds: " << gotLine;
}

} // namespace
