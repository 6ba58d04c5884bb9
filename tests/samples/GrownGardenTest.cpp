// A garden of many plants and rocks, grown from a sample, opens with every object where it stood: each
// object's box, transform and (for streams) water, after the open and once the ground has settled, match
// what an earlier build of the program gave, kept in a fixture. What this build gives is written beside the
// garden in the scratch folder (kept with QM_KEEP_SCRATCH=1), to take over after a reviewed change.
#include "SamplePaths.h"

#include "../../bench/GrownGarden.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "support/Digest.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "document/Scene.h"
#include "objects/water/RippleSurface.h"
#include "objects/water/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int GrownCount = 800;
const char* const FixtureName = "fixtures/grown-garden-places.txt";

// A digest per object in list order of its box, its transform and, for a stream, its water's vertices and
// colours.
std::vector<uint64_t> Places(Scene& scene) {
    std::vector<uint64_t> out;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        Digest digest;
        const BoundingBox box = object->GetBounds();
        digest.Add(box.min);
        digest.Add(box.max);
        digest.Add(object->GetTransform());
        if (object->IsKindOf(Stream::ClassId)) {
            if (const RippleSurface* water = static_cast<Stream*>(object)->GetWaterSurface()) {
                digest.AddBuffer(water->GetVertexBuffer());
                digest.AddBuffer(water->GetColorBuffer());
            }
        }
        out.push_back(digest.Get());
    }
    return out;
}

std::string GrownHillside(std::string& reason) {
    const std::string sample = ReadWholeFile(SamplePath(bench::GrowingSample));
    std::string grown = bench::GrowGarden(sample, GrownCount, reason);
    // The sample's accessories stand upright; tilted with the ground they take their angles from the slope
    // under them, which the open works out from where they stood before.
    const std::string accessory = "[Class]=Accessory";
    for (size_t at = 0; (at = grown.find(accessory, at)) != std::string::npos; at += accessory.size()) {
        const size_t align = grown.find("AlignToTerrain=0", at);
        if (align != std::string::npos && align < grown.find("[Class]=", at + accessory.size())) {
            grown[align + std::strlen("AlignToTerrain=")] = '1';
        }
    }
    return grown;
}

// What an open gives, one line per object: its number and class, and its digests after the open, once the
// ground has settled, and after an open of the same garden over it.
std::string OpenGrownGarden(Samples::SampleStage& stage, const std::string& path) {
    Scene& scene = stage.GetScene();
    if (!scene.Open(path)) {
        return "the garden does not open\n";
    }
    const std::vector<uint64_t> opened = Places(scene);
    stage.Settle();
    const std::vector<uint64_t> settled = Places(scene);
    if (!scene.Open(path)) {
        return "the garden does not open again\n";
    }
    stage.Settle();
    const std::vector<uint64_t> again = Places(scene);
    const std::vector<Object*>& objects = scene.GetObjectList().GetObjects();
    if (opened.size() != objects.size() || settled.size() != objects.size()) {
        return "the second open gives another number of objects\n";
    }
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%zu %s %016llx %016llx %016llx\n", i, objects[i]->GetClassName(),
                      static_cast<unsigned long long>(opened[i]), static_cast<unsigned long long>(settled[i]),
                      static_cast<unsigned long long>(again[i]));
        out += line;
    }
    return out;
}

TEST(GrownGarden, OpensWithEveryObjectWhereItStood) {
    ScratchFolder scratch;
    std::string reason;
    const std::string text = GrownHillside(reason);
    ASSERT_FALSE(text.empty()) << reason;
    const std::string path = scratch.Path() + "/grown.qmd";
    WriteWholeFile(path, text);
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(BuildPath(), scratch.Path() + "/log.txt", reason);
    ASSERT_NE(stage, nullptr) << reason;

    const std::string places = OpenGrownGarden(*stage, path);
    WriteWholeFile(scratch.Path() + "/places.txt", places);
    const std::string expected = ReadWholeFile(FixturePath(FixtureName));
    ASSERT_FALSE(expected.empty()) << "no fixture " << FixtureName;
    // Line by line, so that a failure names the first object that moved.
    std::istringstream got(places);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    int32_t line = 0;
    while (std::getline(want, wantLine)) {
        ++line;
        ASSERT_TRUE(std::getline(got, gotLine)) << "the open gives fewer objects than line " << line;
        ASSERT_EQ(gotLine, wantLine) << "line " << line << "; this build's places are in " << scratch.Path();
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "the open gives more objects: " << gotLine;
}

} // namespace
